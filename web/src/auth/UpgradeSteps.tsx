import "./auth.css";
import { Icon, TerminalBlock } from "../ui";

export const UPGRADE_COMMAND = "docker compose pull && docker compose up -d";
export const SELF_HOSTING_GUIDE = "https://pellmora.example.com/docs/self-hosting/upgrading";

/** How an owner updates a self-hosted server. */
export function UpgradeSteps() {
  return (
    <div className="pm-upgrade">
      <p className="pm-upgrade__lead">
        To update, run this in the server's folder (where its docker-compose.yml is):
      </p>
      <TerminalBlock lines={[UPGRADE_COMMAND]} />
      {/* A link, so the desktop shell opens it with the system's browser. */}
      <a
        className="pm-btn pm-btn--ghost pm-btn--sm"
        href={SELF_HOSTING_GUIDE}
        target="_blank"
        rel="noopener noreferrer"
      >
        <Icon name="external-link" size={14} />
        Self-hosting guide
      </a>
    </div>
  );
}
