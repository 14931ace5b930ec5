// A bare page around the live workspace, for end-to-end tests before the app shell mounts it.
// Built only by the live end-to-end specs; nothing in the app links to it.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { SessionProvider } from "../../accounts/session";
import { Harness } from "./Harness";

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <SessionProvider>
        <Harness />
      </SessionProvider>
    </StrictMode>,
  );
}
