#pragma once
// Key codes of the toolkit. Printable keys are their character codes; the modifier keys come
// as a left and a right variant, and ofGetKeyPressed also answers for the generic code
// (OF_KEY_SHIFT is held while either shift key is). Function and cursor keys sit above
// OF_KEY_MODIFIER (0x100), so F1 is 257 and F5 is 261, the codes the applications test for.

enum ofKey {
    OF_KEY_BACKSPACE = 8,
    OF_KEY_TAB = 9,
    OF_KEY_RETURN = 13,
    OF_KEY_ESC = 27,
    OF_KEY_DEL = 127,

    OF_KEY_CONTROL = 0x300,
    OF_KEY_LEFT_CONTROL = 0x301,
    OF_KEY_RIGHT_CONTROL = 0x302,
    OF_KEY_ALT = 0x500,
    OF_KEY_LEFT_ALT = 0x501,
    OF_KEY_RIGHT_ALT = 0x502,
    OF_KEY_SHIFT = 0x900,
    OF_KEY_LEFT_SHIFT = 0x901,
    OF_KEY_RIGHT_SHIFT = 0x902,
    OF_KEY_SUPER = 0x1100,
    OF_KEY_LEFT_SUPER = 0x1101,
    OF_KEY_RIGHT_SUPER = 0x1102,

    OF_KEY_MODIFIER = 0x100,

    OF_KEY_F1 = OF_KEY_MODIFIER | 1,
    OF_KEY_F2,
    OF_KEY_F3,
    OF_KEY_F4,
    OF_KEY_F5,
    OF_KEY_F6,
    OF_KEY_F7,
    OF_KEY_F8,
    OF_KEY_F9,
    OF_KEY_F10,
    OF_KEY_F11,
    OF_KEY_F12,

    OF_KEY_LEFT = OF_KEY_MODIFIER | 100,
    OF_KEY_UP,
    OF_KEY_RIGHT,
    OF_KEY_DOWN,
    OF_KEY_PAGE_UP,
    OF_KEY_PAGE_DOWN,
    OF_KEY_HOME,
    OF_KEY_END,
    OF_KEY_INSERT,
};

enum ofMouseButton {
    OF_MOUSE_BUTTON_LEFT = 0,
    OF_MOUSE_BUTTON_RIGHT = 1,
    OF_MOUSE_BUTTON_MIDDLE = 2,
};
