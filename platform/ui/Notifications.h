#pragma once

namespace platform::ui {

// Notification codes that controls report to their dialog, and the window
// messages that the dialog layer dispatches. A handler is bound to a
// (control id, notification) pair or to a message number.

// Buttons and statics.
inline constexpr int BN_CLICKED = 0;
inline constexpr int STN_CLICKED = 0;
inline constexpr int STN_DBLCLK = 1;
// List boxes.
inline constexpr int LBN_SELCHANGE = 1;
inline constexpr int LBN_DBLCLK = 2;
// Combo boxes.
inline constexpr int CBN_SELCHANGE = 1;
inline constexpr int CBN_SELENDOK = 9;
// Edits.
inline constexpr int EN_SETFOCUS = 0x0100;
inline constexpr int EN_KILLFOCUS = 0x0200;
inline constexpr int EN_CHANGE = 0x0300;

// Window messages handled through a dialog's message map.
inline constexpr unsigned WM_DESTROY = 0x0002;
inline constexpr unsigned WM_PAINT = 0x000F;
inline constexpr unsigned WM_CLOSE = 0x0010;
inline constexpr unsigned WM_SYSCOMMAND = 0x0112;
inline constexpr unsigned WM_TIMER = 0x0113;
// wParam: scroll code; lParam: the id of the trackbar that moved.
inline constexpr unsigned WM_HSCROLL = 0x0114;

// Scroll codes carried by WM_HSCROLL (a trackbar's: a line or page towards
// the minimum or the maximum, a drag, an end, and the release of a drag).
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_BOTTOM = 7;
inline constexpr int SB_ENDSCROLL = 8;

// Window menu command of the About item: the low four bits of a window menu
// command are ignored when it is compared.
inline constexpr unsigned IDM_ABOUTBOX = 0x0010;

} // namespace platform::ui
