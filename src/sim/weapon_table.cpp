// Making the weapon-item table with its standard items. Kept apart from the other item
// rules: only the battle set-up makes the table.
#include "sim/sim_local.h"

#include "data/data.h"

#include <cstdlib>
#include <cstring>

namespace {

// Hand to hand, a charge thrown at a vehicle, two of type 58 (the OnCall salvos fire the
// second), and the Mortar rounds of sides 0 and 1: they must sit at items 0..5.
constexpr i32 kStandardItems[6] = {55, 57, 58, 58, 22, 4};

}  // namespace

i32 SOL_AllocWeaponItems(i16 count) {
  std::memset(g_looseAmmo, 0, sizeof g_looseAmmo);
  std::memset(g_looseAmmoUsed, 0, sizeof g_looseAmmoUsed);
  SOL_FreeWeaponItems();
  const i32 n = count > 0 ? count : 0;
  g_weaponItems = static_cast<WeaponItem*>(std::calloc(n > 0 ? n : 1, sizeof(WeaponItem)));
  if (!g_weaponItems) {
    std::snprintf(g_errorText, sizeof g_errorText, "%s", "Not enough memory.");
    INT_FatalError(g_errorText);
  }
  g_weaponItemCount = n;
  for (i32 i = 0; i < n; ++i) Weap_InitWeaponItem(static_cast<i16>(i));
  for (i32 type : kStandardItems) SCN_CreateWeaponItem(type, 0xFFFF, -1, -1, 0xFFFF, 255, -1, -1);
  return 1;
}
