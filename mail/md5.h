// MD5 (RFC 1321) and HMAC-MD5 (RFC 2104) for the mail and web protocols of macro programs.
#pragma once
#include <cstdint>

struct MD5CTX {
    uint32_t state[4];
    uint32_t count[2];  // bits processed, low word first
    uint8_t buffer[64];
};
static_assert(sizeof(MD5CTX) == 88);

void md5_init(MD5CTX* ctx);
void md5_update(MD5CTX* ctx, const void* p, uint32_t len);
// Pads, writes the 16-byte digest and clears the whole context.
void md5_final(uint8_t digest[16], MD5CTX* ctx);
void md5_transform(uint32_t state[4], const uint8_t block[64]);

// 32 lower-case hexadecimal digits and a NUL into out (33 bytes); returns out.
char* md5_hex(const uint8_t* digest, char* out);                                          // macro 546
void hmac_md5(const void* msg, uint32_t len, const void* key, uint32_t keylen, uint8_t* out);  // macro 547
// The digest of the string's bytes as they stand, in hexadecimal; returns out.
char* md5_string(const char* s, char* out);                                               // macro 548
