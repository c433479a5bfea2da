// The per-device command transport: the device's own command interface and
// its receiver's, the connection type with its chunk size, the block length,
// the locks that serialise commands, and the two exchange operations.
//
// Lock order: the command lock or the light lock first, then the exchange
// lock. The exchange lock is held for a whole exchange (write and answer),
// so two exchanges never read each other's answers. A light frame never
// waits for it: when another exchange holds it or a command waits for it,
// the light frame's chunk is dropped, so a command waits behind at most one
// light chunk.
//
// The command interfaces receive only command answers (report id 4); input
// reports of the same node go to the input interfaces. Before writing, an
// exchange throws away whatever answers are left in its queue; after an
// exchange that gave up, the next one of the same command id first waits
// (up to one time limit) for the late answer, so that it is never taken for
// another command's answer. Every report thrown away is counted and
// described (ReportDiagnostics).
#pragma once

#include "hid/HidInterface.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

namespace hid {

// Exchange results (the command builders add their own codes).
inline constexpr int kResultOk = 1;
inline constexpr int kResultNothing = 0;
inline constexpr int kResultWriteFailed = -1;
inline constexpr int kResultNoLink = -101;
// The answer was shorter than a command report.
inline constexpr int kResultShortAnswer = -104;

inline constexpr int kReportLength = 64;
inline constexpr uint16_t kMaxBlockLength = 512;

// Time limits of one transfer, in milliseconds.
inline constexpr uint32_t kWiredTimeoutMs = 1000;
inline constexpr uint32_t kWirelessTimeoutMs = 5000;
inline constexpr uint32_t kWirelessLightTimeoutMs = 500;

enum ConnectionType { kConnectionWired = 1, kConnectionWireless = 2 };

// What the channel threw away or gave up, since construction.
struct ChannelCounters {
    uint64_t staleReports = 0;        // left in the command queue before a command
    uint64_t otherReports = 0;        // read during an exchange, not its answer
    uint64_t lateAnswers = 0;         // answers of exchanges that had given up
    uint64_t shortAnswers = 0;        // answers shorter than a report
    uint64_t writeTimeouts = 0;       // writes the device did not take in time
    uint64_t readTimeouts = 0;        // exchanges that got no answer in time
    uint64_t lightChunksDropped = 0;  // light chunks dropped while the channel was in use
};

class CommandChannel {
public:
    CommandChannel();
    ~CommandChannel();
    CommandChannel(const CommandChannel&) = delete;
    CommandChannel& operator=(const CommandChannel&) = delete;

    // 2 = wireless (chunk size 24); 1 and anything else = wired (56).
    void SetConnectionType(int type);
    bool IsWireless() const { return wireless_; }
    uint8_t ChunkSize() const { return chunkSize_; }

    // Refuses lengths above 512 (returns 0, keeps the old one).
    int SetBlockLength(uint16_t length);
    uint16_t BlockLength() const { return blockLength_; }

    bool IsOpened() const { return opened_; }
    // Setting the flag also makes both interfaces take command answers only.
    void SetOpened(bool opened);
    // True while an exchange runs or waits for its turn.
    bool IsBusy() const { return busy_ != 0; }
    bool SyncLighting() const { return syncLighting_; }
    void SetSyncLighting(bool on) { syncLighting_ = on; }

    // Opens the wired or the receiver interface on `path` (read, write,
    // shared) under the exchange lock; the caller then sets the connection
    // type and the opened flag. 1 or 0.
    int OpenInterface(const QString& path, bool receiver);
    // Clears the opened flag and closes both interfaces; an exchange blocked
    // in a read or write ends at once with its failure code.
    void CloseInterfaces();

    HidInterface& WiredInterface() { return wired_; }
    HidInterface& ReceiverInterface() { return receiver_; }
    // The interface exchanges go through: the receiver's when wireless.
    HidInterface& ActiveInterface() { return wireless_ ? receiver_ : wired_; }

    std::mutex& ExchangeLock() { return exchangeLock_; }
    std::mutex& CommandLock() { return commandLock_; }
    std::mutex& LightLock() { return lightLock_; }

    // One exchange with the debug dump: write the command (padded or cut to
    // 64 bytes), then read up to two answers until one carries the command's
    // byte 3. 1 with the matching answer; 0 when not opened, a read failed or
    // no answer matched; -1 when the write failed; -101 when wireless and the
    // receiver answered 0xAA.
    int SendCommand(const uint8_t* command, size_t commandLength, uint8_t* answer,
                    size_t answerCapacity, size_t* answerLength);
    // The same without the dump, with the shorter wireless time limit.
    int SendLightCommand(const uint8_t* command, size_t commandLength, uint8_t* answer,
                         size_t answerCapacity, size_t* answerLength);
    // SendLightCommand only when the channel is free at once: false (and
    // nothing sent) while another exchange runs or a command waits for it.
    bool TrySendLightCommand(const uint8_t* command, size_t commandLength, uint8_t* answer,
                             size_t answerCapacity, size_t* answerLength, int* result);

    ChannelCounters Counters() const;

    // Receives every report exchanged: sent = true for the command.
    using TraceHook = std::function<void(bool sent, const uint8_t* report, size_t length)>;
    void SetTraceHook(TraceHook hook) { trace_ = std::move(hook); }

    // One line of 32 bytes in the dump format.
    static QString DumpLine(const uint8_t* bytes32);

private:
    enum class Turn { Wait, TryOnly };
    // False when `turn` is TryOnly and the channel was not free.
    bool Exchange(const uint8_t* command, size_t commandLength, uint8_t* answer,
                  size_t answerCapacity, size_t* answerLength, uint32_t timeoutMs, bool dump,
                  Turn turn, int* result);
    // Under the exchange lock: empties the command queue, and while an
    // exchange that gave up may still be answered, waits for that answer
    // when `report` has the same command id and `mayWait` is set.
    void PrepareQueue(HidInterface& hid, const uint8_t* report, bool mayWait);
    // Writes the command and reads until its answer, a failure or the time
    // limit; the exchange's result.
    int WriteAndReadAnswer(HidInterface& hid, const uint8_t* report, uint8_t* answer,
                           size_t answerCapacity, size_t* answerLength, uint32_t timeoutMs,
                           bool wireless);
    void Count(uint64_t ChannelCounters::*counter);

    std::atomic<uint16_t> blockLength_{kMaxBlockLength};
    std::atomic<int> busy_{0};  // exchanges running or waiting for their turn
    std::atomic<int> commandsWaiting_{0};
    std::atomic<bool> opened_{false};
    std::atomic<bool> syncLighting_{false};
    HidInterface wired_;
    HidInterface receiver_;
    std::mutex exchangeLock_;
    std::mutex commandLock_;
    std::mutex lightLock_;
    std::atomic<bool> wireless_{false};
    std::atomic<uint8_t> chunkSize_{24};
    // The last exchange that gave up (under the exchange lock): its answer
    // may still arrive until one more time limit has passed.
    struct GaveUp {
        bool pending = false;
        uint8_t command[kReportLength] = {};
        std::chrono::steady_clock::time_point until{};
    };
    void RememberGaveUp(const uint8_t* report, uint32_t timeoutMs);
    // True (and forgets it) when `report` is the late answer it waits for.
    bool IsLateAnswer(const uint8_t* report, size_t length);
    GaveUp gaveUp_;
    mutable std::mutex countersMutex_;
    ChannelCounters counters_;
    TraceHook trace_;
};

}  // namespace hid
