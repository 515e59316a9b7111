// The image file writer ("TQImages.pix": a 12-byte header with the image count, one
// 48-byte directory entry per image, then each image's 5-5-5 pixel rows) and the sample
// pictures of an installation, drawn from the description data/pictures/pictures.json.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

// One image: `height` rows of `width` 5-5-5 pixels, top row first.
struct PixImage {
  u32 width = 0;
  i32 height = 0;
  std::vector<u16> pixels;
};

// The whole file, image n in entry n. False with *error set for an image whose height is
// below 1 or whose pixel count is not width × height, or a file of 4 GiB or more.
bool Pix_Build(const std::vector<PixImage>& images, std::string* file, std::string* error);

// Builds the file and writes it aside and renames it over `path`.
bool Pix_Write(const std::string& path, const std::vector<PixImage>& images, std::string* error);

// The pictures of a description file (a JSON object {"pictures": [...]}; data/README.md
// describes the kinds), image n at index n; an id that no entry names gets a small
// numbered spare tile. False with *error set for a malformed description.
bool Pix_DrawPictures(const std::string& descriptionFile, std::vector<PixImage>* images,
                      std::string* error);

// Graphics/TQImages.pix of an installation from <dataDir>/pictures/pictures.json; without
// that file, an image file of no images.
bool Pix_WriteInstallationImages(const std::string& dataDir, const std::string& gameDir,
                                 std::string* error);
