// The port table and the lifecycle of a port: open, the 64 slots, close, the current
// port, and the ports a fatal error lets go of.
#include "gfx/ports_fixture.h"

#include "gfx/fonts.h"

namespace {

using ports_test::Ports;

// These tests open and close ports and check what that does to the shared state: the slots in
// g_ports with their count, the current port with g_textPort, and the primary surface that a
// window port draws on. Later ones put ports into the drawing or locked state and check which of
// them a fatal error or qdEndDrawAllPorts releases. The window tests also set g_windowPort and
// g_backSurface themselves, and clear them before the fixture closes the ports.
TEST_F(Ports, AnOffscreenPortGetsASurfaceOfItsRightAndBottom) {
  StartPorts();
  DrawPort* port = nullptr;
  const sys::Rect r{10, 10, 110, 60};
  ASSERT_EQ(qdOpenPort(&port, 1, &r), 1u);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->surface.width, 110u);
  EXPECT_EQ(port->surface.height, 60u);
  EXPECT_EQ(port->portRect.left, 10);
  EXPECT_EQ(port->portRect.bottom, 60);
  const PixMapRecord* record = *qdGetPortPixMap(port);
  EXPECT_EQ(record->owner, port);
  EXPECT_EQ(record->rowBytes, port->surface.pitch);
  EXPECT_EQ(record->bounds.right, 110);
  EXPECT_EQ(qdPortPixBase(qdGetPortPixMap(port)), 0u);
  // The defaults every port starts with.
  EXPECT_EQ(port->foreColour, 0u);
  EXPECT_EQ(port->backColour, 255u);
  EXPECT_EQ(port->penWidth, 1);
  EXPECT_EQ(port->penHeight, 1);
  EXPECT_EQ(port->text->txSize, 12);
  EXPECT_EQ(port->text->txMode, 1);
  EXPECT_TRUE(qdIsOffscreenPort(port));
  EXPECT_FALSE(qdIsWindowPort(port));
}

TEST_F(Ports, AWindowPortSharesThePrimary) {
  StartPorts();
  DrawPort* port = nullptr;
  const sys::Rect r{0, 0, 800, 600};
  // Kind 2 opens a window port, which borrows the primary surface instead of making its own; kind
  // 1 opens an off-screen port.
  ASSERT_EQ(qdOpenPort(&port, 2, &r), 1u);
  EXPECT_EQ(port->surface.surface, g_primarySurface.surface);
  EXPECT_TRUE(qdIsWindowPort(port));
  qdClosePort(port);
  // Closing it leaves the primary alone.
  EXPECT_NE(g_primarySurface.surface, nullptr);
  EXPECT_TRUE(dd_LockSurface(&g_primarySurface));
  EXPECT_TRUE(dd_UnlockSurface(&g_primarySurface));
}

TEST_F(Ports, TheScreenClipperClipsTheWindowPortAndThePrimary) {
  StartPorts();
  DrawPort* port = nullptr;
  const sys::Rect r{0, 0, 800, 600};
  ASSERT_EQ(qdOpenPort(&port, 2, &r), 1u);
  // The clipper reaches the window port through this global, so it must be set before the call.
  g_windowPort = port;
  const std::vector<sys::Rect> region = {{10, 10, 20, 20}};
  dd_SetScreenClipper(&region);
  EXPECT_NE(port->surface.clipData, nullptr);
  EXPECT_NE(g_primarySurface.clipData, nullptr);
  dd_SetScreenClipper(nullptr);
  EXPECT_EQ(port->surface.clipData, nullptr);
  EXPECT_EQ(g_primarySurface.clipData, nullptr);
  // Cleared before the port is closed, so the global never points at a closed port.
  g_windowPort = nullptr;
  qdClosePort(port);
}

TEST_F(Ports, The65thPortIsRefused) {
  StartPorts();
  const sys::Rect r{0, 0, 2, 2};
  for (int i = 0; i < kPortSlots; ++i) {
    DrawPort* port = nullptr;
    ASSERT_EQ(qdOpenPort(&port, 1, &r), 1u) << i;
  }
  EXPECT_EQ(g_portCount, 64);
  // Starts as a non-null value, so the check below proves that a refused open sets the pointer to
  // null.
  DrawPort* refused = reinterpret_cast<DrawPort*>(&refused);
  EXPECT_EQ(qdOpenPort(&refused, 1, &r), 0u);
  EXPECT_EQ(refused, nullptr);
  // The two functions answer in opposite ways: qdOpenPort returns 1 for success, qdCreatePort
  // returns 0 for success and 1 for a refusal.
  EXPECT_EQ(qdCreatePort(&refused, 0, &r), 1u);
  EXPECT_EQ(g_portCount, 64);
  // A freed slot takes the next one.
  DrawPort* first = g_ports[0];
  // Slot 0 is freed while the other 63 stay in use, so the next port can only go there.
  qdClosePort(first);
  EXPECT_EQ(g_portCount, 63);
  DrawPort* again = nullptr;
  EXPECT_EQ(qdCreatePort(&again, 0, &r), 0u);
  EXPECT_EQ(g_ports[0], again);
}

TEST_F(Ports, ClosingTheCurrentPortLeavesNoCurrentPort) {
  StartPorts();
  DrawPort* port = Open(4, 4);
  EXPECT_EQ(qdSetPort(port), 1u);
  // The text fields follow the current port, so both pointers must change together; after the
  // close neither may still point into the closed port.
  EXPECT_EQ(g_textPort, port->text);
  qdClosePort(port);
  EXPECT_EQ(qdCurrentPort(), nullptr);
  EXPECT_EQ(g_textPort, nullptr);
  EXPECT_FALSE(qdBeginDraw());
  DrawPort* got = nullptr;
  EXPECT_FALSE(qdGetPort(&got));
}

TEST_F(Ports, ClosingAnotherPortKeepsTheCurrentOne) {
  StartPorts();
  DrawPort* kept = Open(4, 4);
  DrawPort* other = Open(4, 4);
  qdSetPort(kept);
  // Closing clears the current port only when it is the one being closed.
  qdClosePort(other);
  EXPECT_EQ(qdCurrentPort(), kept);
  EXPECT_EQ(g_textPort, kept->text);
}

TEST_F(Ports, SetPortAnswers) {
  StartPorts();
  DrawPort* port = Open(4, 4);
  EXPECT_EQ(qdSetPort(port), 1u);
  EXPECT_EQ(qdSetPort(port), 1u);  // already current
  // The answer is 0 when no port is current after a change. Setting the same value again, even
  // null, counts as already done and gives 1.
  EXPECT_EQ(qdSetPort(nullptr), 0u);
  EXPECT_EQ(g_textPort, nullptr);
  EXPECT_EQ(qdSetPort(nullptr), 1u);  // already current, too
  EXPECT_EQ(qdSetPort(port), 1u);
  DrawPort* got = nullptr;
  EXPECT_TRUE(qdGetPort(&got));
  EXPECT_EQ(got, port);
}

TEST_F(Ports, ReplacingAPortGivesANewOneOfTheNewSize) {
  StartPorts();
  DrawPort* port = Open(4, 4);
  const sys::Rect r{0, 0, 8, 3};
  EXPECT_EQ(qdReplacePort(&port, 0, &r), 0u);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->surface.width, 8u);
  // The old port gave up its slot; had it stayed open, the count would be 2.
  EXPECT_EQ(g_portCount, 1);
}

TEST_F(Ports, AFatalErrorUnlocksTheWindowPortAndLeavesOffscreenLocks) {
  StartPorts();
  DrawPort* window = nullptr;
  const sys::Rect screen{0, 0, 800, 600};
  ASSERT_EQ(qdOpenPort(&window, 2, &screen), 1u);
  DrawPort* offscreen = Open(4, 4);
  ASSERT_TRUE(qdLockPort(window));
  ASSERT_TRUE(qdLockPort(offscreen));
  // Both ports are locked at this point. Only the window port holds the primary, so only its lock
  // is let go; the off-screen one stays in state 2 with its pixels mapped.
  Err_Fatal("locked");
  EXPECT_EQ(Fatals().size(), 1u);
  EXPECT_EQ(window->surface.state, 0u);
  EXPECT_EQ(window->surface.pixels, nullptr);
  EXPECT_EQ(offscreen->surface.state, 2u);
  EXPECT_NE(offscreen->surface.pixels, nullptr);
  // The primary really was unlocked: it locks again.
  EXPECT_TRUE(dd_LockSurface(&g_primarySurface));
  EXPECT_TRUE(dd_UnlockSurface(&g_primarySurface));
  // The fatal error left this lock in place, so the test releases it itself.
  qdUnlockPort(offscreen);
}

TEST_F(Ports, AFatalErrorWhileDrawingOnTheWindowPortReleasesItsContext) {
  StartPorts();
  DrawPort* window = nullptr;
  const sys::Rect screen{0, 0, 800, 600};
  ASSERT_EQ(qdOpenPort(&window, 2, &screen), 1u);
  DrawPort* offscreen = Open(4, 4);
  qdSetPort(offscreen);
  ASSERT_TRUE(qdBeginDraw());
  // Changing the current port does not end the drawing on the off-screen one, so two ports have
  // open contexts when the error comes.
  qdSetPort(window);
  ASSERT_TRUE(qdBeginDraw());
  Err_Fatal("drawing");
  Fatals();
  EXPECT_EQ(window->surface.state, 0u);
  EXPECT_EQ(window->dc, nullptr);
  EXPECT_EQ(offscreen->surface.state, 1u);
  EXPECT_NE(offscreen->dc, nullptr);
}

TEST_F(Ports, EndDrawAllPortsEndsEveryDrawingAndNoLock) {
  StartPorts();
  DrawPort* a = Open(4, 4);
  DrawPort* b = Open(4, 4);
  DrawPort* locked = Open(4, 4);
  qdSetPort(a);
  ASSERT_TRUE(qdBeginDraw());
  qdSetPort(b);
  ASSERT_TRUE(qdBeginDraw());
  ASSERT_TRUE(qdLockPort(locked));
  // Walks over all ports, not just the current one: a and b go from state 1 to 0, while the locked
  // port keeps state 2.
  qdEndDrawAllPorts();
  EXPECT_EQ(a->surface.state, 0u);
  EXPECT_EQ(a->dc, nullptr);
  EXPECT_EQ(b->surface.state, 0u);
  EXPECT_EQ(locked->surface.state, 2u);
  qdUnlockPort(locked);
  // Drawing begins again afterwards.
  EXPECT_TRUE(qdBeginDraw());
  EXPECT_TRUE(qdEndDraw());
}

TEST_F(Ports, ResizingTheWindowPortOpensItAgainOverTheNewRectanglesAndClearsIt) {
  StartPorts();
  DrawPort* back = Open(8, 8);
  DrawPort* old = nullptr;
  const sys::Rect small{0, 0, 100, 100};
  ASSERT_EQ(qdOpenPort(&old, 2, &small), 1u);
  g_windowPort = old;
  g_backSurface = back;
  // Painting the old window white first makes the black pixels after the resize proof of clearing,
  // not of a screen that was black anyway.
  Pal_FillRect(&small, 0, old);  // white
  ASSERT_EQ(Row(old, 0)[0], 0xFFFF);
  dd_ResizeWindowPort(800, 600);
  for (const sys::Rect& r : g_windowRects) {
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.bottom, 600);
  }
  ASSERT_NE(g_windowPort, nullptr);
  EXPECT_TRUE(qdIsWindowPort(g_windowPort));
  EXPECT_EQ(g_windowPort->portRect.right, 800);
  EXPECT_EQ(qdCurrentPort(), g_windowPort);
  // The two are the back port and the new window port.
  EXPECT_EQ(g_portCount, 2);  // the old window port was closed
  // The first pixel of the first row and the last of row 599 are opposite corners, so the clearing
  // must reach the whole new size, beyond the old 100 x 100.
  const std::vector<u16> top = Row(g_windowPort, 0), last = Row(g_windowPort, 599);
  EXPECT_EQ(top[0], 0);
  EXPECT_EQ(last[799], 0);
  g_backSurface = nullptr;
  g_windowPort = nullptr;
}

TEST_F(Ports, TheScreensPageIsAnOffscreenPortThatGoesWithTheScreens) {
  StartPorts();
  Screen_Init();
  ASSERT_NE(g_backSurface, nullptr);
  EXPECT_TRUE(qdIsOffscreenPort(g_backSurface));
  // 800 x 600 is the screen size that StartPorts puts in the settings.
  EXPECT_EQ(g_backSurface->surface.width, 800u);
  EXPECT_EQ(g_backSurface->surface.height, 600u);
  EXPECT_EQ(g_portCount, 1);
  Screen_DeleteAll();
  EXPECT_EQ(g_backSurface, nullptr);
  EXPECT_EQ(g_portCount, 0);
}

TEST(PortSlots, StoreInFreeSlot) {
  DrawPort* table[3] = {};
  // The value only has to be non-null, since a null entry is what marks a slot as free.
  DrawPort* value = reinterpret_cast<DrawPort*>(&table);
  EXPECT_EQ(qdStoreInFreeSlot(table, 3, value), 0);
  EXPECT_EQ(qdStoreInFreeSlot(table, 3, value), 1);
  table[0] = nullptr;
  // The lowest free slot is taken first: 0 was emptied again, so it is filled before 2.
  EXPECT_EQ(qdStoreInFreeSlot(table, 3, value), 0);
  EXPECT_EQ(qdStoreInFreeSlot(table, 3, value), 2);
  // A full table answers with its own size, 3, which is no valid index. An empty table follows the
  // same rule and answers 0, so callers must compare the result with the size.
  EXPECT_EQ(qdStoreInFreeSlot(table, 3, value), 3);
  EXPECT_EQ(qdStoreInFreeSlot(table, 0, value), 0);
}

}  // namespace
