#pragma once

// The system facts behind the touch keyboard: whether a control may bring it up (Windows version,
// digitiser, slate mode, physical keyboards) and the calls that show, toggle and close it. Everything
// goes through one table of functions so that tests can answer in place of the system.

#include <windows.h>
#include <setupapi.h>

namespace UiKit
{

enum class KeyboardDeviceKind
{
    PS2,
    HID,
    Other,      // readable, but neither PS/2 nor HID
    Unreadable, // the device's properties could not be read: skipped
};

struct TouchKeyboardSystem
{
    bool (*IsWin81OrLater)();
    int (*Digitizer)();            // GetSystemMetrics(SM_DIGITIZER)
    int (*ConvertibleSlateMode)(); // GetSystemMetrics(SM_CONVERTIBLESLATEMODE)
    // Fills up to `capacity` kinds of the present keyboard devices; returns how many there are.
    int (*EnumerateKeyboards)(KeyboardDeviceKind* kinds, int capacity);
    bool (*IsKeyboardShown)();      // the input pane's location is not empty
    bool (*CanCreateInvocation)();  // the touch-keyboard object can be created
    bool (*ToggleKeyboard)();       // created it and toggled the keyboard; false when it cannot be created
    bool (*StartKeyboardProgram)(); // started tabtip.exe; false when it is missing or did not start
    void (*Wait)(DWORD milliseconds);
    void (*CloseKeyboardWindow)();  // posts SC_CLOSE to the keyboard's window
};

const TouchKeyboardSystem& GetTouchKeyboardSystem();
// Replaces the system (tests); null restores the real one. Also forgets the values read once.
void SetTouchKeyboardSystem(const TouchKeyboardSystem* system);

// The decision of the base control: may a control bring up the touch keyboard (without forcing)?
bool TouchKeyboardAllowed();
bool PhysicalKeyboardPresent();

// The keyboard's device class and the classification of one device's service name and compatible ids.
KeyboardDeviceKind ClassifyKeyboard(LPCWSTR service, LPCWSTR compatibleIds);
// Reads and classifies the device of that index in a device set; false when the set has no device of
// that index (GetLastError tells whether the list ended).
bool ReadKeyboardDevice(HDEVINFO set, DWORD index, KeyboardDeviceKind* kind);

} // namespace UiKit
