#pragma once
// The selectors' script classes.
void RegisterSelectToolClasses();
