#pragma once
// The sixteen standard colours the colour boxes offer, in the order of the desktop's colour boxes:
// each with its identifier (as the grid's colour rules show it) and its Russian name (as the font
// dialog's colour box names it).
#include "framework/core/Graphics.h"

struct TKvStandardColor {
    const char* Ident; // "clBlack"
    const char* Name;  // "Черный", UTF-8
    TColor Color;
};

inline constexpr TKvStandardColor KvStandardColors[] = {
    {"clBlack", "Черный", TColor(0x000000)},       {"clMaroon", "Бордовый", TColor(0x000080)},
    {"clGreen", "Зеленый", TColor(0x008000)},      {"clOlive", "Оливковый", TColor(0x008080)},
    {"clNavy", "Темно-синий", TColor(0x800000)},   {"clPurple", "Фиолетовый", TColor(0x800080)},
    {"clTeal", "Сине-зеленый", TColor(0x808000)},  {"clGray", "Серый", TColor(0x808080)},
    {"clSilver", "Серебряный", TColor(0xC0C0C0)},  {"clRed", "Красный", TColor(0x0000FF)},
    {"clLime", "Салатовый", TColor(0x00FF00)},     {"clYellow", "Желтый", TColor(0x00FFFF)},
    {"clBlue", "Синий", TColor(0xFF0000)},         {"clFuchsia", "Розовый", TColor(0xFF00FF)},
    {"clAqua", "Голубой", TColor(0xFFFF00)},       {"clWhite", "Белый", TColor(0xFFFFFF)},
};
