# The host trees link with mold where it is installed (scripts/install-deps installs it): the
# test programs are many and large, and mold links them in a fraction of ld's time.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=mold CORVALE_HAVE_MOLD)
if(CORVALE_HAVE_MOLD)
    add_link_options(-fuse-ld=mold)
endif()
