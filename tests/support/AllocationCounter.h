#pragma once

namespace quorl::test
{
/** While alive, counts the heap allocations and mutex locks made on the constructing thread. */
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount();

    long allocationCount() const noexcept;
    long lockCount() const noexcept;
};
} // namespace quorl::test
