// The scenario file: the byte sizes of its items, the head and victory-location records
// as stored, and the start-up load of the game data.
#pragma once

#include "data/battle.h"

constexpr u32 kScenarioVersion = 20060511;
constexpr u32 kScenarioOldest = 20060228;
constexpr size_t kHeadBytes = 320;
constexpr size_t kVictoryRecordBytes = 36;
constexpr size_t kControlCellBytes = 16;
constexpr size_t kNamedPointBytes = 40;
constexpr u8 kEndOfControlCells = 255;
constexpr i32 kBuiltInMaps = 21;

// The 320-byte head.
void SCN_WriteHead(const EngagementHead& head, ByteSink* out);
bool SCN_ReadHead(ByteSource* in, EngagementHead* head);
// The head of a Battle's engagement record and back.
EngagementHead SCN_HeadOfRecord(const EngagementRecord& record);
void SCN_HeadIntoRecord(const EngagementHead& head, EngagementRecord* record);
void SCN_WriteVictoryRecord(const VictoryLocation& v, ByteSink* out);
bool SCN_ReadVictoryRecord(ByteSource* in, VictoryLocation* v);
