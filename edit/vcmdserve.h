// The executor's table of commands a feature serves: each row names a command id and the
// feature's procedure that carries it out. The features add their rows at start-up
// (app/roads.cpp); the executor and the views hand such an id on through vcmd_served where they
// decide the feature takes it.
#pragma once
#include <cstdint>
#include <initializer_list>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The procedure of a row: 1 when the command was handled or changed something, else 0.
typedef int (*VCMDSERVE)(HVIEW v, uint32_t id);

// Every id of ids is served by proc; a later row for an id takes the place of the earlier one.
void vcmd_serve(std::initializer_list<uint32_t> ids, VCMDSERVE proc);
// The procedure serving id, null when no feature serves it.
VCMDSERVE vcmd_server(uint32_t id);
// Runs the procedure serving id: its answer, 0 (not taken) when none serves it.
int vcmd_served(HVIEW v, uint32_t id);
