#pragma once

class App;

// Binds the File commands of the program's own to their menu items, by name,
// in start-up's order. Those acting on the main window reach it through its
// accessor, which builds a new one when it was closed.
void addFileMenuHandlers(class App& app);
