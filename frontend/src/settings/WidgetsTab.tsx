import type { ReactNode } from 'react';
import { DEFAULT_GITHUB_USERNAME } from '../rules/settings';
import { useDockStore } from '../stores/dockStore';
import { choiceClass, SettingsSection } from './SettingsSection';

export const WIDGET_CATALOGUE = [
  { name: 'Mini Terminal', type: 'terminal', desc: 'Tela retrô com fluxo de código quando ocupado' },
  { name: 'Relógio & Calendário', type: 'clock', desc: 'Horário e dia da semana vivo' },
  { name: 'Monitor de Sistema', type: 'system-stats', desc: 'Uso de CPU e Memória RAM' },
  { name: 'Tocando Agora', type: 'media-player', desc: 'Controle multimídia com capa' },
  { name: 'Pomodoro', type: 'pomodoro', desc: 'Timer para ciclos de foco' },
  { name: 'Prateleira de Arquivos', type: 'drop-zone', desc: 'Drop zone temporária' },
  { name: 'Clima ao Vivo', type: 'weather', desc: 'Previsão e temperatura atual' },
  { name: 'GitHub Contribuições', type: 'github', desc: 'Grade de commits e PRs ao vivo do seu perfil' },
  { name: 'Área de Transferência', type: 'clipboard', desc: 'Histórico recente e seguro de textos copiados' },
  {
    name: 'Cotas de IA (Zentavik)',
    type: 'ai-quota',
    desc: 'Monitor de limites e resets de Claude, OpenAI, Cursor e Gemini',
  },
] as const;

const GITHUB_HOST = 'github.com';

/** The three text fields of the widget settings; they live in the panel so that tabs keep them. */
export interface WidgetInputs {
  githubInput: string;
  setGithubInput: (v: string) => void;
  cityInput: string;
  setCityInput: (v: string) => void;
  pomodoroInput: string;
  setPomodoroInput: (v: string) => void;
  saveGithub: () => void;
  saveCity: () => void;
  savePomodoro: () => void;
}

export function WidgetsTab({ inputs }: { inputs: WidgetInputs }) {
  const workspaces = useDockStore((s) => s.workspaces);
  const activeWorkspaceId = useDockStore((s) => s.activeWorkspaceId);
  const githubUsername = useDockStore((s) => s.githubUsername);
  const weatherCity = useDockStore((s) => s.weatherCity);
  const pomodoroMinutes = useDockStore((s) => s.pomodoroMinutes);
  const { toggleWidget } = useDockStore.getState();
  const edited = workspaces.find((ws) => ws.id === activeWorkspaceId);

  return (
    <div className="space-y-7">
      <SettingsSection title="Catálogo de Widgets" hint="Ative ou desative widgets no seu ambiente atual">
        <div className="grid grid-cols-2 gap-3">
          {WIDGET_CATALOGUE.map((w) => {
            const active = edited?.widgets.some((x) => x.widget_type === w.type) ?? false;
            return (
              <button
                key={w.type}
                type="button"
                aria-pressed={active}
                onClick={() => toggleWidget(w.type, w.name)}
                className={choiceClass(active)}
              >
                <span className="flex items-center justify-between gap-2 text-sm font-medium">
                  {w.name}
                  <span
                    className={`rounded-md px-2 py-0.5 text-[11px] ${active ? 'bg-blue-500/30 text-blue-100' : 'bg-white/10 text-white/60'}`}
                  >
                    {active ? 'Ativo' : 'Adicionar'}
                  </span>
                </span>
                <span className="mt-1 block text-xs text-white/50">{w.desc}</span>
              </button>
            );
          })}
        </div>
      </SettingsSection>

      <section className="space-y-3">
        <h3 className="text-[11px] font-semibold uppercase tracking-wider text-white/50">Configurações dos Widgets</h3>
        <WidgetSetting
          title="GitHub Contribuições"
          label={`${GITHUB_HOST}/${githubUsername}`}
          hint="Informe o seu usuário para exibir seus commits e quadradinhos reais"
          onSave={inputs.saveGithub}
        >
          <input
            type="text"
            aria-label="Usuário do GitHub"
            value={inputs.githubInput}
            placeholder={`ex: ${DEFAULT_GITHUB_USERNAME}`}
            onChange={(e) => inputs.setGithubInput(e.target.value)}
            className={FIELD}
          />
        </WidgetSetting>
        <WidgetSetting
          title="Clima ao Vivo"
          label={weatherCity}
          hint="Cidade padrão para previsão do tempo e temperatura"
          onSave={inputs.saveCity}
        >
          <input
            type="text"
            aria-label="Cidade do clima"
            value={inputs.cityInput}
            placeholder="ex: São Paulo, Rio de Janeiro"
            onChange={(e) => inputs.setCityInput(e.target.value)}
            className={FIELD}
          />
        </WidgetSetting>
        <WidgetSetting
          title="Timer Pomodoro"
          label={`${pomodoroMinutes} minutos`}
          hint="Duração do ciclo de foco em minutos"
          onSave={inputs.savePomodoro}
        >
          <input
            type="number"
            aria-label="Minutos do Pomodoro"
            min={5}
            max={90}
            value={inputs.pomodoroInput}
            onChange={(e) => inputs.setPomodoroInput(e.target.value)}
            className={`${FIELD} w-24 flex-none`}
          />
          <span className="text-xs text-white/60">minutos</span>
        </WidgetSetting>
      </section>
    </div>
  );
}

const FIELD =
  'min-w-0 flex-1 rounded-lg border border-white/10 bg-black/30 px-3 py-1.5 text-sm text-white placeholder:text-white/30 focus:border-blue-400/70 focus:outline-none';

function WidgetSetting(props: { title: string; label: string; hint: string; onSave: () => void; children: ReactNode }) {
  return (
    <div role="group" aria-label={props.title} className="space-y-2 rounded-xl border border-white/10 bg-white/5 p-3">
      <div className="flex items-baseline justify-between gap-3">
        <p className="text-sm font-medium text-white">{props.title}</p>
        <span className="truncate text-xs font-mono text-white/60">{props.label}</span>
      </div>
      <p className="text-xs text-white/50">{props.hint}</p>
      <div className="flex items-center gap-2">
        {props.children}
        <button
          type="button"
          onClick={props.onSave}
          className="rounded-lg bg-blue-500 px-3 py-1.5 text-xs font-semibold text-white hover:bg-blue-400 focus:outline-none focus-visible:ring-2 focus-visible:ring-white/70 disabled:opacity-50"
        >
          Salvar
        </button>
      </div>
    </div>
  );
}
