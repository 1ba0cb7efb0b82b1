#pragma once
// The simulated board behind a pseudo-terminal, so the real serial-port code reaches it
// end to end. The server opens the master side (posix_openpt), keeps the slave side open
// in raw mode at 115200 baud (so its settings survive clients coming and going) and
// answers whatever a client writes to the slave path.
//
// Single-threaded use: call Poll() between the client's writes and reads. A program or a
// test whose client blocks on reads runs the server on its own thread with Start()/Stop();
// while that thread runs, the board belongs to it.
// Bytes sent while the slave's line settings differ from 115200 8N1 are lost, as on the
// wire. The real-time model sleeps the board's write times on its clock before answering.

#include "base/Clock.h"
#include "sim/SimBoard.h"

#include <atomic>
#include <string>
#include <thread>

namespace zel::sim {

// A pseudo-terminal whose slave side is held open in raw mode at 115200 baud (so its
// settings survive clients coming and going), the master side non-blocking. Raises
// std::system_error when the system refuses.
struct TRawPseudoTerminal {
    int Master = -1;
    int Slave = -1;
    std::string SlavePath;
};
TRawPseudoTerminal OpenRawPseudoTerminal();

class TSimPtyServer {
public:
    TSimPtyServer(IClock& clock, TSimBoard& board);
    ~TSimPtyServer();
    TSimPtyServer(const TSimPtyServer&) = delete;
    TSimPtyServer& operator=(const TSimPtyServer&) = delete;

    // Opens the pseudo-terminal; raises std::system_error when the system refuses.
    void Open();
    void Close();
    bool IsOpen() const { return master_ >= 0; }
    // The path a client opens, e.g. "/dev/pts/3".
    const std::string& SlavePath() const { return slavePath_; }

    // Waits at most timeoutMs for bytes from the client, feeds them to the board and
    // writes its answers back. Returns the number of bytes taken from the client.
    std::size_t Poll(int timeoutMs);

    // Serves until `stopFd` becomes readable or reaches end of file (-1: until Stop()).
    void Serve(int stopFd = -1);

    // Serves on a thread of its own until Stop() (or destruction).
    void Start();
    void Stop();

private:
    bool LineMatches() const;

    IClock& clock_;
    TSimBoard& board_;
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace zel::sim
