import { CloudRain, CloudSun, MapPin, Sun } from 'lucide-react';
import { WidgetPopover } from './WidgetFrame';

const FORECAST = [
  { day: 'Hoje', condition: 'sunny', tempMax: 26, tempMin: 18 },
  { day: 'Amanhã', condition: 'partly-cloudy', tempMax: 24, tempMin: 17 },
  { day: 'Sex', condition: 'rainy', tempMax: 22, tempMin: 16 },
  { day: 'Sáb', condition: 'sunny', tempMax: 25, tempMin: 18 },
  { day: 'Dom', condition: 'sunny', tempMax: 27, tempMin: 19 },
] as const;

/** Icon of a condition; any unknown condition shows the sun. */
export function WeatherIcon({ condition, size }: { condition: string; size: number }) {
  const Icon = condition === 'rainy' ? CloudRain : condition === 'partly-cloudy' ? CloudSun : Sun;
  return <Icon size={size} data-condition={condition} aria-hidden />;
}

/** Five fixed days under the widget's city and temperature. */
export function WeatherForecastPopover({ city, temperature }: { city: string; temperature: number }) {
  return (
    <WidgetPopover label="Previsão 5 Dias" className="w-64 p-3.5">
      <div className="flex items-center justify-between text-xs text-white/70">
        <span className="flex min-w-0 items-center gap-1.5 font-semibold text-white">
          <MapPin size={13} className="shrink-0 text-amber-400" aria-hidden />
          <span className="truncate">{city}</span>
        </span>
        <span>Brasil</span>
      </div>
      <div className="my-3 flex items-end justify-between">
        <div>
          <div className="text-3xl font-bold">{temperature}°C</div>
          <div className="text-[11px] text-white/60">Céu limpo e ensolarado</div>
        </div>
        <div className="text-right text-[11px] text-white/60">
          <div>65% umidade</div>
          <div>12 km/h vento</div>
        </div>
      </div>
      <div className="border-t border-white/10 pt-2">
        <div className="mb-1 text-[10px] font-semibold text-white/40">Previsão 5 Dias</div>
        <ul className="space-y-1">
          {FORECAST.map((row) => (
            <li key={row.day} className="flex items-center justify-between text-xs">
              <span className="w-14">{row.day}</span>
              <span className="text-amber-300">
                <WeatherIcon condition={row.condition} size={14} />
              </span>
              <span className="w-16 text-right">
                {row.tempMax}° <span className="text-white/40">{row.tempMin}°</span>
              </span>
            </li>
          ))}
        </ul>
      </div>
    </WidgetPopover>
  );
}
