/* Reads a window of another program the way a screen reader does, through the platform's
 * accessibility calls (AccessibleObjectFromWindow and IAccessible), and prints it as one JSON
 * object: each control's accessible name, description, role, state and default action, the
 * menu bar's tree, and the tool tips showing.
 *
 * usage: accessibility_probe.exe read TITLE
 *        accessibility_probe.exe invoke TITLE NAME
 *   invoke runs the default action (accDoDefaultAction) of the one control or menu item whose
 *   accessible name is NAME and prints its result. */
#define COBJMACROS
#include <windows.h>
/* The interface identifiers are defined here: mingw-w64's oleacc import library has
 * IID_IAccessible as a function, not as the identifier's bytes. */
#include <initguid.h>
#include <oleacc.h>
#include <shellapi.h>
#include <stdio.h>

#include "probe_json.h"

static VARIANT Child(LONG id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

/* A text property: its value, or null where the object has none (S_FALSE or a failure). */
static void PrintText(const char* key, HRESULT result, BSTR text) {
    printf("\"%s\": ", key);
    PrintString(result == S_OK ? text : NULL);
    SysFreeString(text);
}

static void PrintNumber(const char* key, HRESULT result, VARIANT* value) {
    if (result == S_OK && value->vt == VT_I4) {
        printf("\"%s\": %ld", key, value->lVal);
    } else {
        printf("\"%s\": null", key);
    }
    VariantClear(value);
}

/* Name, description, role, state and default action of an object or one of its elements. */
static void PrintProperties(IAccessible* object, LONG id) {
    VARIANT child = Child(id);
    BSTR text = NULL;
    VARIANT value;
    VariantInit(&value);
    HRESULT result = IAccessible_get_accName(object, child, &text);
    PrintText("name", result, text);
    text = NULL;
    result = IAccessible_get_accDescription(object, child, &text);
    printf(", ");
    PrintText("description", result, text);
    text = NULL;
    result = IAccessible_get_accDefaultAction(object, child, &text);
    printf(", ");
    PrintText("action", result, text);
    result = IAccessible_get_accRole(object, child, &value);
    printf(", ");
    PrintNumber("role", result, &value);
    result = IAccessible_get_accState(object, child, &value);
    printf(", ");
    PrintNumber("state", result, &value);
}

/* The child object of an element, or NULL where the element is a simple one. */
static IAccessible* ChildObject(IAccessible* object, LONG id) {
    IDispatch* dispatch = NULL;
    IAccessible* child = NULL;
    if (IAccessible_get_accChild(object, Child(id), &dispatch) == S_OK && dispatch) {
        IDispatch_QueryInterface(dispatch, &IID_IAccessible, (void**)&child);
        IDispatch_Release(dispatch);
    }
    return child;
}

/* An object and its elements, depth first. */
static void PrintTree(IAccessible* object) {
    printf("{");
    PrintProperties(object, CHILDID_SELF);
    LONG count = 0;
    if (FAILED(IAccessible_get_accChildCount(object, &count))) {
        count = 0;
    }
    printf(", \"children\": [");
    for (LONG id = 1; id <= count; ++id) {
        if (id > 1) {
            printf(", ");
        }
        IAccessible* child = ChildObject(object, id);
        if (child) {
            PrintTree(child);
            IAccessible_Release(child);
        } else {
            printf("{");
            PrintProperties(object, id);
            printf("}");
        }
    }
    printf("]}");
}

static int firstControl;

static BOOL CALLBACK PrintControl(HWND control, LPARAM unused) {
    (void)unused;
    wchar_t text[512] = L"", className[64] = L"";
    GetWindowTextW(control, text, 512);
    GetClassNameW(control, className, 64);
    printf("%s{\"handle\": %lu, \"class\": ", firstControl ? "" : ", ",
           (unsigned long)(ULONG_PTR)control);
    firstControl = 0;
    PrintString(className);
    printf(", \"text\": ");
    PrintString(text);
    IAccessible* object = NULL;
    HRESULT result =
        AccessibleObjectFromWindow(control, OBJID_CLIENT, &IID_IAccessible, (void**)&object);
    printf(", \"object\": \"0x%08lx\"", (unsigned long)result);
    if (object) {
        printf(", ");
        PrintProperties(object, CHILDID_SELF);
        IAccessible_Release(object);
    }
    printf("}");
    return TRUE;
}

static int firstTip = 1;

static BOOL CALLBACK PrintToolTip(HWND window, LPARAM unused) {
    (void)unused;
    wchar_t className[64] = L"", text[512] = L"";
    GetClassNameW(window, className, 64);
    if (lstrcmpiW(className, L"tooltips_class32") || !IsWindowVisible(window)) {
        return TRUE;
    }
    /* The tool tip's text is what it answers WM_GETTEXT with. */
    DWORD_PTR length = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 512, (LPARAM)text, SMTO_ABORTIFHUNG, 5000, &length);
    RECT r;
    GetWindowRect(window, &r);
    printf("%s{\"text\": ", firstTip ? "" : ", ");
    firstTip = 0;
    PrintString(text);
    printf(", \"rect\": [%ld, %ld, %ld, %ld]}", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return TRUE;
}

static void Read(HWND window) {
    printf("{\"controls\": [");
    firstControl = 1;
    EnumChildWindows(window, PrintControl, 0);
    IAccessible* menu = NULL;
    HRESULT result =
        AccessibleObjectFromWindow(window, OBJID_MENU, &IID_IAccessible, (void**)&menu);
    printf("], \"menu_object\": \"0x%08lx\", \"menu\": ", (unsigned long)result);
    if (menu) {
        PrintTree(menu);
        IAccessible_Release(menu);
    } else {
        printf("null");
    }
    printf(", \"tooltips\": [");
    EnumWindows(PrintToolTip, 0);
    printf("]}\n");
}

/* Where the element named so was found: an object and the element's id in it. */
struct Found {
    const wchar_t* name;
    IAccessible* object;
    LONG id;
    int count;
};

static void Consider(struct Found* found, IAccessible* object, LONG id) {
    BSTR name = NULL;
    if (IAccessible_get_accName(object, Child(id), &name) == S_OK && name &&
        !lstrcmpW(name, found->name)) {
        if (!found->count++) {
            IAccessible_AddRef(object);
            found->object = object;
            found->id = id;
        }
    }
    SysFreeString(name);
}

static void SearchTree(struct Found* found, IAccessible* object) {
    Consider(found, object, CHILDID_SELF);
    LONG count = 0;
    if (FAILED(IAccessible_get_accChildCount(object, &count))) {
        return;
    }
    for (LONG id = 1; id <= count; ++id) {
        IAccessible* child = ChildObject(object, id);
        if (child) {
            SearchTree(found, child);
            IAccessible_Release(child);
        } else {
            Consider(found, object, id);
        }
    }
}

static BOOL CALLBACK SearchControl(HWND control, LPARAM lParam) {
    IAccessible* object = NULL;
    if (SUCCEEDED(
            AccessibleObjectFromWindow(control, OBJID_CLIENT, &IID_IAccessible, (void**)&object))) {
        Consider((struct Found*)lParam, object, CHILDID_SELF);
        IAccessible_Release(object);
    }
    return TRUE;
}

static int Invoke(HWND window, const wchar_t* name) {
    struct Found found = {name, NULL, 0, 0};
    EnumChildWindows(window, SearchControl, (LPARAM)&found);
    IAccessible* menu = NULL;
    if (SUCCEEDED(
            AccessibleObjectFromWindow(window, OBJID_MENU, &IID_IAccessible, (void**)&menu)) &&
        menu) {
        SearchTree(&found, menu);
        IAccessible_Release(menu);
    }
    printf("{\"name\": ");
    PrintString(name);
    printf(", \"matches\": %d", found.count);
    if (found.object) {
        HRESULT result = IAccessible_accDoDefaultAction(found.object, Child(found.id));
        printf(", \"result\": \"0x%08lx\"", (unsigned long)result);
        IAccessible_Release(found.object);
    }
    printf("}\n");
    return found.count == 1 ? 0 : 1;
}

int main(void) {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    int read = count == 3 && !lstrcmpW(args[1], L"read");
    int invoke = count == 4 && !lstrcmpW(args[1], L"invoke");
    if (!read && !invoke) {
        fprintf(stderr, "usage: accessibility_probe.exe read TITLE | invoke TITLE NAME\n");
        return 2;
    }
    HWND window = FindWindowW(NULL, args[2]);
    if (!window) {
        fprintf(stderr, "no window of that title\n");
        return 3;
    }
    CoInitialize(NULL);
    int status = 0;
    if (read) {
        Read(window);
    } else {
        status = Invoke(window, args[3]);
    }
    CoUninitialize();
    fflush(stdout);
    return status;
}
