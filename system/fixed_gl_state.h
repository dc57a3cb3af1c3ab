#pragma once
// The GL state every frame of the engine starts from, set once when the
// context is made: black clear colour, depth test (less or equal), back
// faces culled, lighting with normalised normals, no colour material.
// Tools and tests that draw scenes set the same.
void SetFixedGlState();
