// The type tables: loading, saving and the constants read with them.
#pragma once

#include "data/data.h"

#include "app/app.h"

// Loaders: 1, or a fatal data error (they do not return then). Savers: 1 or -1.
i32 Tbl_LoadElements();
i32 Tbl_LoadSoldierTypes();
i32 Tbl_LoadTeamTypes();
i32 Tbl_LoadVehicleTypes();
i32 Tbl_LoadWeaponTypes();
i32 Tbl_SaveDataTables();
i32 Tbl_SaveElements();
i32 Tbl_SaveSoldierTypes();
i32 Tbl_SaveTeamTypes();
i32 Tbl_SaveVehicleTypes();
i32 Tbl_SaveWeaponTypes();

// Row readers: 1 when the row held exactly the table's columns, else -1.
i32 Tbl_ReadElementRow(ElementType* record, const char* row);
i32 Tbl_ReadSoldierTypeRow(SoldierType* record, const char* row);
i32 Tbl_ReadTeamTypeRow(TeamType* record, const char* row);
i32 Tbl_ReadVehicleTypeRow(VehicleType* record, const char* row);
i32 Tbl_ReadWeaponTypeRow(WeaponType* record, const char* row);
// Row writers: 1 when the row fitted the buffer, else -1.
i32 Tbl_WriteElementRow(i32 index, char* buffer, i32 size);
i32 Tbl_WriteSoldierTypeRow(i32 index, char* buffer, i32 size);
i32 Tbl_WriteTeamTypeRow(i32 side, i32 index, char* buffer, i32 size);
i32 Tbl_WriteVehicleTypeRow(i32 index, char* buffer, i32 size);
i32 Tbl_WriteWeaponTypeRow(i32 index, char* buffer, i32 size);

