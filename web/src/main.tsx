import { StrictMode } from "react";
import { browserCopyText } from "./ui";
import { createRoot } from "react-dom/client";
import { App } from "./app/App";
import { ErrorBoundary } from "./app/ErrorBoundary";
import { installCodeCopyButtons, installFileDrag, markTitlebar, titlebarMode } from "./app/startup";

declare global {
  interface Window {
    /** Set by the desktop shell's document-start script. */
    __PELLMORA_SHELL__?: boolean;
  }
}

const html = document.documentElement;
const inDesktopShell = window.__PELLMORA_SHELL__ === true;

// Start-up, in order.
markTitlebar(html, titlebarMode(inDesktopShell, navigator.userAgent));
installCodeCopyButtons(document, browserCopyText);
installFileDrag(window, html);

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <ErrorBoundary>
        <App />
      </ErrorBoundary>
    </StrictMode>,
  );
}
