#pragma once
// Numbers of the texts of the typed values, the keys and help page of the main
// window, and the preview of synthesised signals (resources/strings/en.txt, ru.txt).
// Code refers to these texts only through the names below.

namespace panel_text {
// The typed-value field: its hint with an example (%1).
inline constexpr int TypedHint = 288;
// A refused text: the unit (%1) and an example (%2); for counts only an example.
inline constexpr int TypedExpected = 289;
inline constexpr int TypedExpectedCount = 290;
// What became of a typed value: typed (%1), applied (%2).
inline constexpr int TypedAboveMaximum = 291;
inline constexpr int TypedBelowMinimum = 292;
inline constexpr int TypedRounded = 293;
// Menu items File / Save signal (Ctrl+S) and Help / Keys and values (F1).
inline constexpr int MenuSaveSignal = 294;
inline constexpr int MenuKeys = 295;
// The help page: caption and text.
inline constexpr int KeysCaption = 296;
inline constexpr int KeysText = 297;
// The preview's legend: type, realised frequency, sample clock, points, periods.
inline constexpr int PreviewLegend = 298;
// The preview while the first picture is computed.
inline constexpr int PreviewComputing = 299;
// View / Messages and the message log window's caption.
inline constexpr int Messages = 324;
} // namespace panel_text
