# What hosts learn about Belmara Tonivar from its module, for both deliverables: names, codes,
# version and VST3 category. The Windows version resource (windows/VersionInfo.rc.in) takes its
# strings from here too.
set(TONIVAR_PRODUCT_NAME "Belmara Tonivar")
set(TONIVAR_COMPANY_NAME "Belmara Productions")
set(TONIVAR_COMPANY_EMAIL "")
set(TONIVAR_MANUFACTURER_CODE Belm)
set(TONIVAR_PLUGIN_CODE ZULP)
set(TONIVAR_VERSION 1.0.0)
set(TONIVAR_VST3_CATEGORY Fx)

# The vendor's web address goes into the factory information of the bundle; the Windows module's
# factory names none.
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    set(TONIVAR_COMPANY_WEBSITE "")
else()
    set(TONIVAR_COMPANY_WEBSITE "https://www.belmaraproductions.com")
endif()
