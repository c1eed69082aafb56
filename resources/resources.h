#ifndef RESOURCES_H
#define RESOURCES_H

// Registers the built-in resources (images, translations, catalogues). They live in a
// static library, so every executable calls this once before it uses them.
void initResources();

#endif // RESOURCES_H
