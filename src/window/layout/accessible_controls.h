#pragma once

// What a screen reader is told of the window's own controls, as it was told of
// the labels they stand in for: a changing label's text as a label's, a
// scaled image as a label's picture. Qt asks the factory only while a screen
// reader is active.
void InstallAccessibleControls();
