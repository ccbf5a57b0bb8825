#pragma once
// The view tools' script classes.
void RegisterViewToolClasses();
