#pragma once

// The framework's own X connection inside this process, seen from the tests.
// Whether it holds one.
bool frameworkHoldsADisplay();
// Makes the server refuse one request on it (a property named by atom 0) and
// waits for the error to come back.
void causeAnXErrorOnTheFrameworksDisplay();
