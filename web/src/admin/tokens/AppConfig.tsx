// Step 4 of connecting an app: what to add to each app's configuration, for this system.
import { TerminalBlock } from "../../ui";
import {
  claudeCodeLine,
  claudeDesktopFile,
  claudeDesktopJson,
  codexFile,
  codexToml,
  mcpCommand,
  otherAppLines,
  type App,
  type System,
} from "./connect";

export interface AppConfigProps {
  app: App;
  system: System;
  server: string;
  /** The home folder, when the desktop shell knows it. */
  home: string | null;
}

export function AppConfig({ app, system, server, home }: AppConfigProps) {
  if (app === "claude-desktop") {
    const file = claudeDesktopFile(system);
    if (!file) {
      return <p>Claude Desktop isn't available on Linux. Use Claude Code or another MCP app.</p>;
    }
    return (
      <>
        <p>
          Add this to {file}. If the file already has "mcpServers", add the "pellmora" entry inside
          it.
        </p>
        <TerminalBlock
          file
          label="claude_desktop_config.json"
          lines={claudeDesktopJson(mcpCommand(system, home), server).split("\n")}
        />
        <p className="pm-connect-muted">
          Quit and reopen Claude Desktop. Pellmora's tools show under its tools menu.
        </p>
      </>
    );
  }
  if (app === "claude-code") {
    return (
      <>
        <p>Run this once in a terminal. It adds Pellmora for every project.</p>
        <TerminalBlock lines={[claudeCodeLine(server, system)]} />
        <p className="pm-connect-muted">
          Start a new Claude Code session and run /mcp to see it connected.
        </p>
      </>
    );
  }
  if (app === "codex") {
    return (
      <>
        <p>Add this to {codexFile(system)}.</p>
        <TerminalBlock file label="config.toml" lines={codexToml(server)} />
        <p className="pm-connect-muted">Start a new Codex session.</p>
      </>
    );
  }
  return (
    <>
      <p>In the app's MCP settings, add a server that runs this command (stdio):</p>
      <TerminalBlock file label="MCP server" lines={otherAppLines(server)} />
    </>
  );
}
