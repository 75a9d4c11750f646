# The external validators, used when the user has them and never built here:
# pluginval (https://github.com/Tracktion/pluginval) and lv2lint
# (https://git.open-music-kontrollen.ch/lv2/lv2lint), found on PATH or named by
# ZOVRA_PLUGINVAL and ZOVRA_LV2LINT. Sets zovra_pluginval and zovra_lv2lint to
# their paths, or to nothing when absent.
zovra_pluginval="${ZOVRA_PLUGINVAL:-$(command -v pluginval || true)}"
zovra_lv2lint="${ZOVRA_LV2LINT:-$(command -v lv2lint || true)}"
[ -x "$zovra_pluginval" ] || zovra_pluginval=""
[ -x "$zovra_lv2lint" ] || zovra_lv2lint=""

# zovra_run_pluginval SEED BUNDLE: strictness 10, headless, one seed.
zovra_run_pluginval() {
    "$zovra_pluginval" --strictness-level 10 --random-seed "$1" --validate-in-process --validate "$2"
}
