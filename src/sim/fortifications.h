// Fortifications: trenches and gun pits that replace the terrain elements of their
// footprint and stay hidden from the other side until one of its teams sees them.
#pragma once

#include "sim/sim.h"

#include "data/data.h"

#include <vector>

class Fortification {
 public:
  Fortification(u32 tile, u8 subElement, u8 facing, i8 player, u32 kind);
  virtual ~Fortification() = default;
  // The cell of that element in the footprint, or -1.
  virtual i32 FindCell(u32 tile, u8 subElement) const = 0;
  virtual u16 ElementAt(i32 cell) const = 0;
  // Writes the fortification's element over its footprint, saving what it replaces; false
  // when the footprint leaves the map.
  virtual bool Apply(u8 alternate) = 0;
  virtual Fortification* Clone() const = 0;
  bool TryReveal(const Team* viewer);
  // Appends its record (position, facing, kind) to the battle's current map-change page.
  void LogMapChange() const;

  u32 tile;
  u8 subElement;
  u8 facing;
  u8 revealed = 0;
  u32 kind;  // 0 trench, 1 gun pit
};

// What the three shapes share: the walk of their footprint and the saved elements.
class ShapedFortification : public Fortification {
 public:
  ShapedFortification(u32 tile, u8 subElement, u8 facing, i8 player, u32 kind, i32 cells);
  i32 FindCell(u32 tile, u8 subElement) const override;
  u16 ElementAt(i32 cell) const override;
  bool Apply(u8 alternate) override;

  std::vector<u16> savedElements;
  i32 cellCount;
};

class Foxhole : public ShapedFortification {
 public:
  Foxhole(u32 tile, u8 subElement, u8 facing, i8 player);
  Fortification* Clone() const override { return new Foxhole(*this); }
};

class DiagonalFoxhole : public ShapedFortification {
 public:
  DiagonalFoxhole(u32 tile, u8 subElement, u8 facing, i8 player);
  Fortification* Clone() const override { return new DiagonalFoxhole(*this); }
};

class GunPit : public ShapedFortification {
 public:
  GunPit(u32 tile, u8 subElement, u8 facing, i8 player);
  Fortification* Clone() const override { return new GunPit(*this); }
};

// Makes the scenario's logged trenches and gun pits on the map; always true.
bool INT_ApplyMapFortifications(Battle* battle);
// The fortification's decal on the battle view at the element's centre: image 165 for a
// gun pit, 166 + facing for a trench.
bool INT_DrawFortificationDecal(u8 isGunPit, i32 tile, u8 subElement, i8 facing);
