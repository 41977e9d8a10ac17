// The system's own byte packer: LZ77 with a 4,098-byte window and matches of 3 to 18
// bytes, whose tokens can be scrambled with two key words derived from a password.
//
// Block (little-endian): magic 0x3F0D (2 bytes), the block's length plus 1 (4 bytes),
// the unpacked length (4 bytes), then the tokens, most significant bit first, the last
// byte padded with zero bits: a literal is a 0 bit and the byte; a match is a 1 bit,
// length - 3 in 4 bits and distance - 3 in 12 bits. A match never reaches back before
// the start nor overlaps the bytes it produces.
//
// Invariant of the unpacker: whatever the bytes, it reads only the bytes the caller says
// are there and writes only the buffer it allocated for the stored length; a block it
// cannot decode exactly gives null.
#pragma once
#include <cstdint>

enum : uint32_t { LZ_MAGIC = 0x3F0D };
enum : int { LZ_HEADSIZE = 10 };

// Packs count bytes (null for none), scrambled when keys (two words) is not null.
// Returns a new block (mem_free) and its length through packedsize (optional); null for
// a negative count, an input too large for the block's 32-bit fields, or no memory.
char* lz_pack(const void* bytes, int64_t count, int64_t* packedsize, const uint32_t* keys);

// Unpacks a block of which avail bytes are readable. Returns a new buffer (mem_free)
// holding the unpacked bytes followed by 36 zero bytes, and their count through
// unpackedsize (optional). Null when the magic is wrong; when the stored sizes do not
// fit the bytes there (refused before anything is allocated); when a token would read
// past the block, write past the stored length, reach back before the start or copy
// over its own output; and when the tokens do not give exactly the stored length.
// With wrong keys the result is null or other bytes.
char* lz_unpack(const void* block, int64_t avail, int64_t* unpackedsize, const uint32_t* keys);

// The two key words of a password: a text (its field at the cursor) or a string (its
// first field). Returns words, filled, or null when the password has a double-byte
// character, three or fewer characters above the blank, or would give a zero key.
uint32_t* lz_password_words(const void* password, uint32_t* words);

// Little-endian fields at any alignment; the put functions return the position after.
char* put_u32_le(char* p, uint32_t v);
char* put_u16_le(char* p, uint16_t v);
uint32_t get_u32_le_next(const char** cursor);
uint16_t get_u16_le_next(const char** cursor);
uint32_t get_u32_le(const void* p);
uint16_t get_u16_le(const void* p);
