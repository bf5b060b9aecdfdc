#pragma once

#include <atomic>
#include <cstddef>
#include <new>

namespace orvel {

// Heap for the shared payloads of records that are made by the thousand when a store decodes
// a list: a thread hands out the slots of one block after another, so the heap allocates and
// frees once per block instead of once per record, and a list's payloads lie side by side.
// The heap's work per record was a tenth of a long read.
//
// A payload may be freed on any thread. A block goes back to the heap once every payload made
// in it is gone and the thread that filled it has moved on to a new block (or ended), so a
// payload kept long after its list keeps its whole block alive: `Slots` bounds that cost.
//
// Use it as the payload class's own operator new and delete:
//     static void *operator new(std::size_t size) { return PayloadBlocks<Payload>::allocate(size); }
//     static void operator delete(void *slot) { PayloadBlocks<Payload>::deallocate(slot); }
template <class Payload, int Slots = 32>
class PayloadBlocks {
public:
    static void *allocate(std::size_t size)
    {
        // A class derived from Payload, larger than a slot, would not fit.
        if (size != sizeof(Payload))
            throw std::bad_alloc();
        Filling &filling = thisThreadsFilling();
        if (!filling.block || filling.used == Slots) {
            filling.retire();
            filling.block = new Block;
        }
        Slot &slot = filling.block->slots[filling.used++];
        slot.block = filling.block;
        return slot.payload;
    }

    static void deallocate(void *payload)
    {
        if (!payload)
            return;
        Slot *slot = reinterpret_cast<Slot *>(static_cast<unsigned char *>(payload) - offsetof(Slot, payload));
        slot->block->release(1);
    }

private:
    struct Block;
    struct Slot {
        Block *block;
        alignas(Payload) unsigned char payload[sizeof(Payload)];
    };
    struct Block {
        // Every slot counts as held until its payload is freed, or, for the slots never handed
        // out, until the filling thread leaves the block: handing a slot out takes no atomic.
        std::atomic<int> held{Slots};
        Slot slots[Slots];

        void release(int count)
        {
            if (held.fetch_sub(count, std::memory_order_acq_rel) == count)
                delete this;
        }
    };
    // The block a thread is handing out.
    struct Filling {
        Block *block = nullptr;
        int used = 0;

        void retire()
        {
            if (block && used < Slots)
                block->release(Slots - used);
            block = nullptr;
            used = 0;
        }
        ~Filling() { retire(); }
    };

    static Filling &thisThreadsFilling()
    {
        thread_local Filling filling;
        return filling;
    }
};

} // namespace orvel
