// A page that shows every piece of the design system, for screenshots in tests. Built with
// the client but linked from nowhere. "?theme=dark" or "?theme=light" picks the theme.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { Catalogue } from "./Catalogue";

const theme = new URLSearchParams(window.location.search).get("theme");
document.documentElement.setAttribute("data-theme", theme === "dark" ? "dark" : "light");

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <Catalogue />
    </StrictMode>,
  );
}
