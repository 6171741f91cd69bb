#pragma once
// Allocation failures on demand: while an AllocationFault lives, the nth request our
// own code makes of the media libraries' allocators (av_malloc and its kin, the packet,
// frame, codec context, stream and output context allocators) gets null, as it would
// when memory runs out. Requests the libraries make of themselves are served as usual.
#include <string>

namespace quadrel::test {

class AllocationFault {
 public:
  // only: the name of one allocator to count ("av_mallocz"); empty counts them all.
  explicit AllocationFault(int nth, std::string only = {});
  ~AllocationFault();
  AllocationFault(const AllocationFault&) = delete;
  AllocationFault& operator=(const AllocationFault&) = delete;

  bool Hit() const;    // the failure happened
  int Requests() const;  // requests counted so far
};

}  // namespace quadrel::test
