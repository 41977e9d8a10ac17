// Structures, unions and classes with the layout of their members, and enumerations.
#pragma once
#include <cstdint>

#include "macro/cclink.h"

// After struct (word 0), union (1) or class (2): the tag, its body, and the type.
int cc_struct_specifier(CCTYPE* t, int word);
// After enum: its constants; the type is int.
int cc_enum_specifier(CCTYPE* t);
// At the token after '{': the body through its '}'.
int cc_struct_body(CCSTRUCT* s);
// Appends a member and lays it out (t null and name null: finishes the structure); a name
// of length 0 adds an unnamed member. Null without memory.
CCMEMBER* cc_struct_add_member(CCSTRUCT* s, const CCTYPE* t, const char* name, int32_t len);
// Symbol listing, at an identifier of a class body: a member-function prototype becomes a
// method member (0, or a message code); 1 when the line is no prototype, nothing consumed.
int cc_class_method(CCSTRUCT* s);
// By name in declaration order, and inside unnamed members depth first.
CCMEMBER* cc_struct_find_member(CCSTRUCT* s, const char* name, uint32_t len);
