#pragma once

// Marks a step whose failure is passed over without a message, the next step
// running as if it had succeeded.
inline void SkipOnFailure(bool /*succeeded*/) {}
