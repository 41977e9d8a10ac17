// Sockets for macro programs: IPv4 TCP sockets, name lookup and connection, sending and
// receiving, a readiness wait, and TLS on an already connected socket. A socket with a TLS
// session is used through it by every function here without the caller knowing.
//
// The TLS table keeps at most SOC_TLS_MAX sessions, oldest first; lookup goes newest first.
// It is shared by every macro thread, so it is guarded by a mutex and holds its entries by
// pointer: a removal never moves an entry another thread is reading or writing through.
#pragma once
#include <cstdint>

enum { SOC_TLS_MAX = 100 };

// A new IPv4 TCP socket, or -1 when the system refuses.
int64_t socopen();
// Removes the socket's TLS session (no close-notify), then closes it; nothing for -1.
void socclose(int32_t s);
// 1 when a read would find data within ms milliseconds (0: do not wait), else 0.
int64_t socablerecv(int32_t s, int32_t ms);
// Connects to the first field of host (text or string) at port; service names the peer in
// the trace. 1 connected, 0 failed; the socket stays open either way.
int64_t socconnect(int32_t s, const void* host, uint16_t port, const char* service);
// Through the TLS session when there is one (flags unused), else the system's send/recv.
int64_t socsend(int32_t s, const void* bytes, int32_t n, int32_t flags);
int64_t socrecv(int32_t s, void* buffer, int32_t size, int32_t flags);
// Starts a TLS client session on s; 1 started and recorded, 0 (s plain) otherwise.
int64_t socsetssl(int32_t s);
// The network is always there.
int64_t socavailable();

// Sockets in the TLS table, oldest first, up to n of them; returns how many are recorded.
int soc_tls_sockets(int32_t* out, int n);

// Name lookup used by socconnect for names that are no dotted address: the host's IPv4
// address in network order, 1 found, 0 not. Null restores the system's lookup (tests keep
// every lookup on the machine).
typedef int (*SOCRESOLVE)(const char* name, uint32_t* addr);
void soc_set_resolver(SOCRESOLVE fn);

// Three more answers of the macro interface's network block; each is 1.
int64_t net_true1();
int64_t net_true2();
int64_t net_true3();
