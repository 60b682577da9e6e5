/* What the probes share: a wide string printed as a JSON string in UTF-8 (null for none). */
#pragma once

#include <stdio.h>
#include <windows.h>

static void PrintString(const wchar_t* text) {
    if (!text) {
        printf("null");
        return;
    }
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
    char* utf8 = (char*)HeapAlloc(GetProcessHeap(), 0, size > 0 ? size : 1);
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, size, NULL, NULL);
    putchar('"');
    for (int i = 0; i < size - 1; ++i) {
        unsigned char c = (unsigned char)utf8[i];
        if (c == '"' || c == '\\') {
            printf("\\%c", c);
        } else if (c < 0x20) {
            printf("\\u%04x", c);
        } else {
            putchar(c);
        }
    }
    putchar('"');
    HeapFree(GetProcessHeap(), 0, utf8);
}
