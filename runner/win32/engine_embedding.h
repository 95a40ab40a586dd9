#pragma once

// What the host links of the engine's desktop embedding (a DLL beside the executable).
#include "engine/view/engine_view.h"

#ifdef QB_ENGINE_EMBEDDING
#define QB_ENGINE_API extern "C" __declspec(dllexport)
#else
#define QB_ENGINE_API extern "C" __declspec(dllimport)
#endif

// A view not started yet (EngineView::create starts it); the caller owns it.
QB_ENGINE_API EngineView* QuillbookEngineNewView();
// The engine's output follows standard streams that were just reopened.
QB_ENGINE_API void QuillbookEngineResyncOutputStreams();
