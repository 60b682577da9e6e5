# The layer's platform-neutral sources, relative to vcl/: the vcl_core library is built from
# them, for Linux and for Windows alike.
set(TONELLA_VCL_CORE_SOURCES
    Classes.cpp
    Controls.cpp
    Definition.cpp
    DefinitionIdentifiers.cpp
    ExtCtrls.cpp
    FormLoader.cpp
    IconResource.cpp
    Forms.cpp
    Menus.cpp
    NativeEvents.cpp
    StdCtrls.cpp
)
