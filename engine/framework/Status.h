#pragma once

// The engine's status value. Engine operations return an int (nonzero for
// success) and leave the detail of a failure here; callers test it right
// after the call. It is kept per thread, so that engine objects speaking on
// several threads each see the status of their own calls.

namespace snv {

enum Status : int {
  StatusOk = 0,
  StatusNoMemory = -2,     // no memory, or something could not be created
  StatusNoSuchUnit = -3,   // a unit index beyond a pool's unit list
  StatusBadArgument = -4,  // an argument or state that does not fit
  StatusInternal = -5,     // unexpected failure inside a heap operation; anchor outside every period
  StatusOutOfRange = -7,   // a value or index beyond the permitted maximum
  StatusBadData = -8,      // missing or damaged data
};

extern thread_local int lastStatus;

}  // namespace snv
