#pragma once

// Whether the framework inside this process holds a connection to an X server.
bool frameworkHoldsADisplay();
