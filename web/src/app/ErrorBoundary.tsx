import { Component, type ErrorInfo, type ReactNode } from "react";
import { browserCopyText } from "../ui";
import "./app.css";

interface State {
  error: Error | null;
}

/** Replaces the page with a way out when drawing fails. */
export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error("Pellmora crashed while drawing", error, info.componentStack);
  }

  render() {
    const { error } = this.state;
    if (!error) return this.props.children;
    return (
      <div className="pm-crash" role="alert">
        <div className="pm-crash__box">
          <h1 className="pm-crash__title">Pellmora hit a problem drawing this screen</h1>
          <p className="pm-crash__text">Reload to carry on. Nothing you wrote is lost.</p>
          <pre className="pm-crash__message">{error.message}</pre>
          <div className="pm-crash__actions">
            <button
              type="button"
              className="pm-crash__reload"
              onClick={() => window.location.reload()}
            >
              Reload
            </button>
            <button
              type="button"
              className="pm-crash__copy"
              onClick={() => void browserCopyText(`${error.message}\n${error.stack ?? ""}`)}
            >
              Copy details
            </button>
          </div>
        </div>
      </div>
    );
  }
}
