#!/usr/bin/env bash
# The boundary check on small trees in a temporary folder: a clean tree passes, and each
# planted violation fails with a line naming its file and line.
# Usage: check_boundaries_test.sh <path of scripts/check-boundaries>
set -uo pipefail

check="${1:?usage: $0 <check-boundaries>}"
work="$(mktemp -d "${TMPDIR:-/tmp}/tqvm-boundaries-XXXXXX")" || exit 1
trap 'rm -rf "$work"' EXIT

# Texts the check looks for are written in two pieces, so that this file is clean itself.
PARTWORD="Pa""rt"
PIECE="pie""ce"
SPEC_WORD="spec""ification"

put() {  # put <file> <line>...: writes the lines into <file> under the tree
  local f="$tree/$1"
  shift
  mkdir -p "$(dirname "$f")"
  printf '%s\n' "$@" >"$f"
}

clean_tree() {
  put src/core/types.h '#pragma once' 'using i32 = int;'
  put src/core/random.h '#pragma once' '#include "core/types.h"'
  put src/platform/platform.h '#pragma once' '#include "core/types.h"'
  put src/platform/backend.h '#pragma once' '#include "platform/platform.h"'
  put src/platform/sdl/sdl_backend.cpp '#include "platform/backend.h"' '#include <SDL.h>' \
    '#include <SDL2/SDL_keycode.h>' '#include <unistd.h>' '#include <sys/stat.h>'
  put src/app/app.h '#pragma once' '#include "platform/platform.h"' '#include "core/random.h"'
  put src/app/app_local.h '#pragma once' '#include "app/app.h"'
  put src/app/files.cpp \
    '#include "app/app_local.h"' \
    '#include <cstdio>' \
    '#include <cstdlib>' \
    '#include <filesystem>' \
    '' \
    '// File specs and files: an open spec keeps its handle.' \
    'struct FileSpec { char* path; };' \
    'bool Named(const FileSpec* spec) { return spec && spec->path; }' \
    'bool Same(FileSpec spec, FileSpec other) { return spec.path == other.path; }' \
    '// Splits the path into its parts, 1.5 times the name at most.'
  put src/data/data.h '#pragma once' '#include "app/app.h"' '#include "data/data_types.h"'
  put src/data/data_types.h '#pragma once' '#include "core/types.h"'
  put src/data/map.h '#pragma once' '#include "data/data.h"'
  put src/data/map.cpp '#include "data/map.h"' '#include "map.h"' '#include "../data/map.h"'
  put src/sim/sim.h '#pragma once' '#include "data/data.h"' '#include "data/data_types.h"'
  put src/sim/traits.cpp '#include "sim/sim.h"' '#include "app/app.h"'
  put src/main.cpp '#include "app/app.h"'
  put tests/data/map_test.cpp '#include "data/map.h"' '#include "support/fixture.h"' \
    '#include <gtest/gtest.h>'
  put tests/platform/sdl_test.cpp '#include "platform/backend.h"' '#include <SDL.h>' \
    '#include <unistd.h>' '#include <csignal>' '#include <sys/wait.h>'
  put tests/support/fixture.h '#pragma once' '#include "data/data.h"' '#include <cstdlib>' \
    '// mkdtemp comes from <cstdlib>; a spec is a FileSpec.'
  put tools/installer.cpp '#include "tools/installer.h"' '#include <fstream>'
  put tools/installer.h '#pragma once'
  put bench/data_bench.cpp '#include "data/data.h"' '#include "support/fixture.h"'
  put data/README.md 'Each table: its columns, in the order of the file.'
  put docs/ARCHITECTURE.md 'The file manager hands out FileSpec records.'
  put scripts/test '#!/usr/bin/env bash' 'exit 0'
  put cmake/Subsystems.cmake '# Each subsystem is one library.'
}

passed=0
failed=0

# run_case <name> <expected start of the line, or "clean"> <expected words in it> <plant...>:
# a fresh clean tree, the planting command, then the check on it. One violation is
# expected, or $violations.
run_case() {
  local name="$1" expected="$2" words="$3"
  shift 3
  tree="$work/$name"
  rm -rf "$tree"
  mkdir -p "$tree"
  clean_tree
  "$@"
  local err rc why=""
  err="$("$check" "$tree" 2>&1 >/dev/null)"
  rc=$?
  if [ "$expected" = clean ]; then
    [ "$rc" -eq 0 ] || why="exit status $rc, expected 0"
    [ -z "$err" ] || why="${why:+$why; }reported: $err"
  else
    [ "$rc" -eq 1 ] || why="exit status $rc, expected 1"
    local count
    count="$(grep -c . <<<"$err")"
    [ "$count" -eq "${violations:-1}" ] ||
      why="${why:+$why; }expected ${violations:-1} violation(s), got $count"
    awk -v p="$expected" -v w="$words" 'index($0, p) == 1 && index($0, w) > 0 { f = 1 } END { exit !f }' \
      <<<"$err" || why="${why:+$why; }no line starting \"$expected\" with \"$words\""
    [ -z "$why" ] || why="$why in: $err"
  fi
  if [ -z "$why" ]; then
    passed=$((passed + 1))
    echo "ok    $name"
  else
    failed=$((failed + 1))
    echo "FAIL  $name: $why"
  fi
}

nothing() { :; }
append() {  # append <file> <line>: adds one line at the end of a file of the tree
  mkdir -p "$(dirname "$tree/$1")"
  printf '%s\n' "$2" >>"$tree/$1"
}

# A clean tree: FileSpec, a variable spec, each allowed kind of include.
run_case clean_tree clean "" nothing

# Headers of another subsystem.
run_case other_folders_local_header "src/data/map.cpp:4: " "private to src/app/" \
  append src/data/map.cpp '#include "app/app_local.h"'
run_case private_topic_header "src/sim/traits.cpp:3: " "private to src/data/" \
  append src/sim/traits.cpp '#include "data/map.h"'
run_case private_header_by_angle_brackets "src/sim/traits.cpp:3: " "private to src/data/" \
  append src/sim/traits.cpp '#include <data/map.h>'
run_case private_header_by_relative_path "src/sim/traits.cpp:3: " "private to src/data/" \
  append src/sim/traits.cpp '#include "../data/map.h"'
run_case private_header_from_main "src/main.cpp:2: " "private to src/app/" \
  append src/main.cpp '#  include "app/app_local.h"'
run_case platform_backend_outside_platform "src/app/files.cpp:11: " "private to src/platform/" \
  append src/app/files.cpp '#include "platform/backend.h"'
run_case platform_sdl_header_outside_platform "src/app/files.cpp:11: " "private to src/platform/" \
  append src/app/files.cpp '#include "platform/sdl/input_map.h"'
run_case private_header_in_shared_test_support "tests/support/fixture.h:5: " "private to src/data/" \
  append tests/support/fixture.h '#include "data/map.h"'
run_case private_header_in_other_tests_folder "tests/sim/traits_test.cpp:1: " "private to src/data/" \
  put tests/sim/traits_test.cpp '#include "data/map.h"'
run_case private_header_in_tools "tools/installer.cpp:3: " "private to src/app/" \
  append tools/installer.cpp '#include "app/app_local.h"'
run_case private_header_in_bench "bench/data_bench.cpp:3: " "private to src/data/" \
  append bench/data_bench.cpp '#include "data/map.h"'

# SDL and system headers outside the platform layer.
run_case sdl_outside_platform "src/app/files.cpp:11: " "(SDL)" \
  append src/app/files.cpp '#include <SDL.h>'
run_case sdl2_folder_outside_platform "tests/data/map_test.cpp:4: " "(SDL)" \
  append tests/data/map_test.cpp '#include "SDL2/SDL_events.h"'
run_case freetype_outside_platform "src/app/files.cpp:11: " "(FreeType)" \
  append src/app/files.cpp '#include <ft2build.h>'
run_case ffmpeg_outside_platform "tools/installer.cpp:3: " "(FFmpeg)" \
  append tools/installer.cpp '#include <libavcodec/avcodec.h>'
run_case clip_writer_encodes_with_ffmpeg clean "" \
  put tools/clip_writer.cpp '#include <libavformat/avformat.h>'
run_case ffmpeg_in_the_clip_writers_header "tools/clip_writer.h:1: " "(FFmpeg)" \
  put tools/clip_writer.h '#include <libavcodec/avcodec.h>'
run_case ffmpeg_in_another_tool "tools/map_writer.cpp:1: " "(FFmpeg)" \
  put tools/map_writer.cpp '#include <libswscale/swscale.h>'
run_case unistd_in_test_outside_platform "tests/data/map_test.cpp:4: " "platform layer wraps" \
  append tests/data/map_test.cpp '#include <unistd.h>'
run_case csignal_in_test_support "tests/support/fixture.h:5: " "platform layer wraps" \
  append tests/support/fixture.h '#include <csignal>'
run_case sys_header_in_bench "bench/data_bench.cpp:3: " "platform layer wraps" \
  append bench/data_bench.cpp '#include <sys/wait.h>'
run_case linux_header_in_src "src/data/map.cpp:4: " "platform layer wraps" \
  append src/data/map.cpp '#include <linux/fs.h>'

# Mentions of the design documents, in a text or a file name.
run_case part_number_in_comment "src/data/map.cpp:4: " "design documents" \
  append src/data/map.cpp "// Follows $PARTWORD 2.121 for the line of sight."
run_case part_number_lower_case "tests/data/map_test.cpp:4: " "design documents" \
  append tests/data/map_test.cpp "  // see ${PARTWORD,,}3.004"
run_case part_number_in_docs "docs/ARCHITECTURE.md:2: " "design documents" \
  append docs/ARCHITECTURE.md "Records are laid out as ${PARTWORD^^}S 2.005 gives them."
run_case piece_in_file_name "tests/data/${PIECE}-02_test.cpp:1: " "design documents" \
  put "tests/data/${PIECE}-02_test.cpp" '#include "data/map.h"'
run_case piece_in_cmake_text "cmake/Subsystems.cmake:2: " "design documents" \
  append cmake/Subsystems.cmake "# Layout from ${PIECE}-01."
run_case design_word_in_script "scripts/test:3: " "design documents" \
  append scripts/test "# Runs what the ${SPEC_WORD^} asks for."
run_case design_word_in_data "data/README.md:2: " "design documents" \
  append data/README.md "Columns as the ${SPEC_WORD}s list them."
run_case per_the_spec "src/app/files.cpp:11: " "design documents" \
  append src/app/files.cpp "// Rounds down, per the ${SPEC_WORD:0:4}."
run_case spec_abbreviation "tools/installer.cpp:3: " "design documents" \
  append tools/installer.cpp "// Names from the design (${SPEC_WORD:0:4}. 2.1)."
run_case two_mentions_on_one_line "src/data/map.h:3: " "design documents" \
  append src/data/map.h "// ${PIECE}-01, $PARTWORD 1.2"
violations=2 run_case include_and_mention_on_one_line "src/sim/traits.cpp:3: " "private to src/data/" \
  append src/sim/traits.cpp "#include \"data/map.h\"  // $PARTWORD 4.010"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
