// The first-run flow as a chunk of its own: a signed-in window never needs it.
import { lazyView } from "../app/lazyView";

export const OnboardingFlow = lazyView(() =>
  import("./OnboardingFlow").then((m) => m.OnboardingFlow),
);
