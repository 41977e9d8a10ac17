// The HTML scanners the byte decoders share with the HTML layer: tags and character entities.
#pragma once
#include <cstdint>

// Bytes of the tag at p ("<") up to and including the first ">"; 0 when a CR, LF,
// Ctrl-Z or NUL comes first.
int html_tag_len(const char* p);
// Packed identifier of a tag's name (p at "<" or just after it): with flag 0 of an
// opening tag (0 for a closing one), with flag 1 of a closing tag (0 for an opening one).
uint32_t html_tag_id(const char* p, int flag);
// The character entity at p ("&") written to out (at least 10 bytes; may be null) as a
// NUL-terminated internal-code string ("" for a name the table lacks); returns the
// entity's length, or 0 and writes nothing when p starts no entity.
int html_entity_decode(const char* p, char* out);
