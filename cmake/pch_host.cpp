// Compiled only to make the precompiled headers that the test programs and Qt libraries reuse.
