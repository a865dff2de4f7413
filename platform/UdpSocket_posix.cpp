/*
 * Implements the UDP socket on POSIX calls. Connect and Bind each pass a step to OpenFirst, which
 * resolves the host with getaddrinfo and tries the step on a new socket for each address until one
 * succeeds. Receive asks recvmsg not to wait, so only WaitReadable's ppoll waits for data; on a
 * bound socket Receive also reads the kernel's arrival stamp and moves it onto the steady clock.
 * Every method checks for the closed handle, -1, first.
 */
#include "platform/UdpSocket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {
using Attempt = bool (*)(int socket, const addrinfo& address);

// Tries each address the name resolves to until one socket takes the step (connect or bind).
intptr_t OpenFirst(const std::string& host, uint16_t port, bool passive, Attempt step, std::string* problem,
                   bool* unresolved) {
    *unresolved = false;
    addrinfo hints{};
    // A name may resolve to both IPv4 and IPv6 addresses; they are tried in the order getaddrinfo
    // returns them.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = passive ? AI_PASSIVE : 0;
    addrinfo* list = nullptr;
    // The port goes in as a decimal service string, e.g. 9600 as "9600", and comes back inside
    // every address.
    const std::string service = std::to_string(port);
    const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    // getaddrinfo fails with its own codes, not errno, hence gai_strerror; unresolved lets the
    // caller word the message as a naming problem.
    if (rc != 0) {
        *problem = gai_strerror(rc);
        *unresolved = true;
        return -1;
    }
    // problem stays "no address" only for an empty list; otherwise it holds the reason the last
    // address failed.
    int chosen = -1;
    *problem = "no address";
    for (addrinfo* a = list; a && chosen < 0; a = a->ai_next) {
        const int s = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) {
            *problem = std::strerror(errno);
            continue;
        }
        // A socket the step refuses is closed before the next address is tried; the loop ends with
        // the first one accepted.
        if (step(s, *a)) {
            chosen = s;
        } else {
            *problem = std::strerror(errno);
            ::close(s);
        }
    }
    freeaddrinfo(list);
    return chosen;
}
}  // namespace

CUdpSocket::~CUdpSocket() { Close(); }

bool CUdpSocket::IsOpen() const { return m_handle >= 0; }

bool CUdpSocket::Connect(const std::string& host, uint16_t port, std::string* error) {
    // Closing first means a failed Connect leaves the object closed, not on its old endpoint.
    Close();
    std::string problem;
    bool unresolved = false;
    auto connectTo = [](int s, const addrinfo& a) { return ::connect(s, a.ai_addr, a.ai_addrlen) == 0; };
    m_handle = OpenFirst(host, port, false, connectTo, &problem, &unresolved);
    if (m_handle < 0 && error)
        *error = unresolved ? "cannot resolve host " + host + ": " + problem
                            : "cannot reach " + host + ":" + std::to_string(port) + ": " + problem;
    return m_handle >= 0;
}

bool CUdpSocket::Bind(const std::string& host, uint16_t port, std::string* error) {
    Close();
    std::string problem;
    bool unresolved = false;
    auto bindAndSize = [](int s, const addrinfo& a) {
        // If bind fails the options are never set, and OpenFirst closes the socket.
        if (::bind(s, a.ai_addr, a.ai_addrlen) != 0) return false;
        // Room for a request from every PLC's client at once; the system caps it at its maximum.
        int room = 4 << 20;
        setsockopt(s, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
        // The arrival time of each datagram, for Receive; without it, the time it is taken.
        int on = 1;
        setsockopt(s, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
        return true;
    };
    m_handle = OpenFirst(host, port, true, bindAndSize, &problem, &unresolved);
    if (m_handle < 0 && error)
        *error = unresolved ? "cannot resolve " + host + ": " + problem
                            : "cannot listen on " + host + " port " + std::to_string(port) + ": " + problem;
    return m_handle >= 0;
}

// getsockname reports the port actually bound, so after Bind with port 0 this is the one the
// system chose; 0 when closed or on error.
uint16_t CUdpSocket::LocalPort() const {
    if (m_handle < 0) return 0;
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    if (getsockname(static_cast<int>(m_handle), reinterpret_cast<sockaddr*>(&bound), &len) != 0) return 0;
    return bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                       : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

std::string CUdpSocket::PeerName() const {
    if (m_handle < 0) return std::string();
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    if (getpeername(static_cast<int>(m_handle), reinterpret_cast<sockaddr*>(&peer), &len) != 0) return std::string();
    char host[NI_MAXHOST];
    char port[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<sockaddr*>(&peer), len, host, sizeof host, port, sizeof port,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return std::string();
    return peer.ss_family == AF_INET6 ? "[" + std::string(host) + "]:" + port : std::string(host) + ":" + port;
}

bool CUdpSocket::Send(const uint8_t* data, size_t size, std::string* error) {
    if (m_handle < 0) {
        if (error) *error = "socket closed";
        return false;
    }
    const ssize_t n = ::send(static_cast<int>(m_handle), data, size, 0);
    // A datagram leaves whole or not at all, so any count but size fails; a nonnegative short
    // count reads "short send".
    if (n != static_cast<ssize_t>(size)) {
        if (error) *error = n < 0 ? std::strerror(errno) : "short send";
        return false;
    }
    return true;
}

bool CUdpSocket::SendTo(const uint8_t* data, size_t size, const Peer& to) {
    // No reason is reported; to must hold an address and length as Receive stored them.
    if (m_handle < 0) return false;
    return ::sendto(static_cast<int>(m_handle), data, size, 0, reinterpret_cast<const sockaddr*>(to.bytes),
                    to.length) == static_cast<ssize_t>(size);
}

namespace {
// A time the system stamped on CLOCK_REALTIME, on the steady clock: the age the stamp has now,
// back from now (read second, so the result is never before the true time). A stamp ahead of
// now (the wall clock was set back meanwhile) counts as now.
std::chrono::steady_clock::time_point SteadyFromWall(const timespec& stamp) {
    timespec wallNow{};
    clock_gettime(CLOCK_REALTIME, &wallNow);
    const auto steadyNow = std::chrono::steady_clock::now();
    // Age in nanoseconds, e.g. wall now 10.000200000 s and stamp 10.000050000 s give 150000 ns, so
    // the result is 150 µs before steadyNow.
    const long long age = (static_cast<long long>(wallNow.tv_sec) - stamp.tv_sec) * 1000000000LL +
                          (wallNow.tv_nsec - stamp.tv_nsec);
    return age > 0 ? steadyNow - std::chrono::nanoseconds(age) : steadyNow;
}
}  // namespace

CUdpSocket::Received CUdpSocket::Receive(uint8_t* buffer, size_t capacity, size_t* length, Peer* from,
                                         std::chrono::steady_clock::time_point* arrived) {
    if (m_handle < 0) return Received::Failed;
    for (;;) {
        sockaddr_storage sender{};
        iovec data{buffer, capacity};
        // Room for one control message carrying the timespec of SCM_TIMESTAMPNS, aligned as
        // CMSG_FIRSTHDR expects.
        alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(timespec))];
        msghdr message{};
        message.msg_name = &sender;
        message.msg_namelen = sizeof sender;
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = arrived ? control : nullptr;
        message.msg_controllen = arrived ? sizeof control : 0;
        // MSG_DONTWAIT makes this call return at once, failing with EAGAIN or EWOULDBLOCK when
        // nothing is queued.
        const ssize_t n = ::recvmsg(static_cast<int>(m_handle), &message, MSG_DONTWAIT);
        if (n >= 0) {
            *length = static_cast<size_t>(n);
            if (from) {
                const socklen_t senderLength = message.msg_namelen;
                // The copy is capped at the size of Peer's bytes, while length keeps what the
                // system gave.
                const size_t kept = senderLength < sizeof from->bytes ? senderLength : sizeof from->bytes;
                std::memcpy(from->bytes, &sender, kept);
                from->length = senderLength;
            }
            if (arrived) {
                *arrived = std::chrono::steady_clock::now();
                // The call time is replaced by the kernel's stamp when one came, which needs the
                // SO_TIMESTAMPNS that Bind sets; a connected socket keeps the call time.
                for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
                    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
                    timespec stamp{};
                    std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
                    *arrived = SteadyFromWall(stamp);
                }
            }
            return Received::Datagram;
        }
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNREFUSED ? Received::Nothing : Received::Failed;
    }
}

bool CUdpSocket::WaitReadable(std::chrono::nanoseconds time, bool* failed) {
    *failed = false;
    if (m_handle < 0) {
        *failed = true;
        return false;
    }
    // To the nanosecond: a wake-up a millisecond late for every command adds up over a sequence.
    const long long ns = time.count() < 0 ? 0 : static_cast<long long>(time.count());
    // Split into whole seconds and the rest in nanoseconds, e.g. 1.5 s gives {1, 500000000}; a
    // negative time was clamped to 0, a single look.
    const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    pollfd p{static_cast<int>(m_handle), POLLIN, 0};
    // rc counts the ready descriptors, here 0 or 1, and is negative on failure.
    const int rc = ::ppoll(&p, 1, &timeout, nullptr);
    // An interrupted wait is a wait that saw nothing; the caller looks at its clock and goes on.
    if (rc < 0 && errno != EINTR) *failed = true;
    return rc > 0;
}

void CUdpSocket::Close() {
    // Resetting to -1 makes a second Close, as from the destructor, do nothing.
    if (m_handle >= 0) ::close(static_cast<int>(m_handle));
    m_handle = -1;
}
