// A bounded queue for many senders and one receiver, none of whom ever waits or allocates.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// Each cell counts its turns: a sender may fill it when the count equals the sender's ticket, and the receiver may read
// it when the count is one more.
template <class Message, uint32_t Capacity>
class VornMessageQueue {
    static_assert((Capacity & (Capacity - 1)) == 0, "tickets wrap, so the capacity must be a power of two");

public:
    VornMessageQueue() {
        for (uint32_t i = 0; i < Capacity; ++i) cells[i].turn = i;
    }

    // Any thread. False when the queue is full, or would have fewer than `reserve` cells left for other senders.
    bool push(const Message& message, uint32_t reserve = 0) {
        uint32_t ticket = nextTicket.load(std::memory_order_relaxed);
        for (;;) {
            Cell& cell = cells[ticket % Capacity];
            const int32_t lead = leadOver(ticket);
            if (lead < 0 || leadOver(ticket + reserve) < 0) return false;
            if (lead > 0) {
                ticket = nextTicket.load(std::memory_order_relaxed);
            } else if (nextTicket.compare_exchange_weak(ticket, ticket + 1, std::memory_order_relaxed)) {
                cell.message = message;
                cell.turn.store(ticket + 1, std::memory_order_release);
                return true;
            }
        }
    }

    // The receiver. Takes what has been sent so far, so that a busy sender cannot keep it. False when it stopped early,
    // at a message that is still being written.
    template <class Receive>
    bool drain(Receive&& receive) {
        for (const uint32_t end = nextTicket.load(std::memory_order_relaxed); nextRead != end; ++nextRead) {
            Cell& cell = cells[nextRead % Capacity];
            if (cell.turn.load(std::memory_order_acquire) != nextRead + 1) return false;
            receive(cell.message);
            cell.turn.store(nextRead + Capacity, std::memory_order_release);
        }
        return true;
    }

private:
    struct Cell {
        std::atomic<uint32_t> turn;
        Message message;
    };

    // Below 0 while the ticket's cell has a message from the round before, above 0 when the ticket has been used.
    int32_t leadOver(uint32_t ticket) const {
        return int32_t(cells[ticket % Capacity].turn.load(std::memory_order_acquire) - ticket);
    }

    std::array<Cell, Capacity> cells;
    std::atomic<uint32_t> nextTicket = 0;
    uint32_t nextRead = 0;
};
