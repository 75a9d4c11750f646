// The VST3 tests' entry: a settings folder of their own, so a zoom saved by
// someone else does not move the panel, and X errors counted, not fatal.
#include "Vst3Host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main (int argc, char** argv)
{
    char folder[] = "/tmp/zovra-vst3-XXXXXX";
    if (mkdtemp (folder) != nullptr)
        setenv ("XDG_CONFIG_HOME", folder, 1);
    vst3host::HostWindow::countErrors();
    testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
    return result;
}
