#pragma once
// The engine keeps its state in module-level globals, each declared with
// ENGINESTATE. A program that runs several engines at once, one per thread
// (the simulator), builds the engine with QUIBELO_ENGINE_PER_THREAD, which
// gives each thread its own copy; the window and quibelo-replay run one
// engine and keep plain globals, which cost nothing to reach.
#ifdef QUIBELO_ENGINE_PER_THREAD
#define ENGINESTATE thread_local
#else
#define ENGINESTATE
#endif
