#pragma once
// Every upward call of the program's windows, set in one place. The layers call
// downwards through methods; where a lower layer must reach up (a changed parameter
// restarts the output, Enter presses Start, a key of the main window reaches the digit
// entry, a new preview picture repaints its window), it calls a std::function member,
// and those members are set here, each at the moment its two ends exist:
//
//   TForm1's constructor, before the start-up     WireMainInput
//   TForm1's constructor, after the start-up      WireCore
//   GenerationPanel (generation control lives)    WireGeneration / UnwireGeneration
//   TForm6 (the preview window exists)            WirePreview / UnwirePreview
//
// Two more hooks join parts that one object owns and are set by it: the board
// session's view of the output (GeneratorCore's constructor) and the transfer
// thread's end waking the progress timer (GenerationControl's constructor).

#include <functional>

class GenerationControl;
class ParameterModel;
class TForm1;
class TForm6;
class ValuePlanner;

namespace hook_wiring {

// The main window's keys, mouse and wheel reach the digit entry; the keypad's / and *
// choose parameters; F2's typed-value field applies or closes.
void WireMainInput(TForm1& main);
// Enter and the keyboard window's start key press Start/Stop; a moved block or base
// voltage repaints the preview.
void WireCore(TForm1& main);
// A parameter change reaches generation control (planned again, restarted with auto
// start). Returns the hook it replaced, which UnwireGeneration puts back.
std::function<void()> WireGeneration(ParameterModel& model, GenerationControl& generation);
void UnwireGeneration(ParameterModel& model, std::function<void()> previous);
// A new preview picture or state repaints the preview window.
void WirePreview(ValuePlanner& planner, TForm6& preview);
void UnwirePreview(ValuePlanner& planner);

} // namespace hook_wiring
