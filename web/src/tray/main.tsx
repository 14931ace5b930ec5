// The tray panel window's page.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { followStoredTheme } from "../lib/appearance";
import "../ui";
import "./tray.css";
import { TrayPanel } from "./TrayPanel";

// The panel shares local storage with the main window, so a theme picked there applies here.
followStoredTheme();

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <TrayPanel />
    </StrictMode>,
  );
}
