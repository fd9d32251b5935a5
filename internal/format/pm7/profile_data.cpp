// The built-in machine profile of the Anycubic Photon Mono M7 and M7 Pro
// (13312 x 5120 pixels of 16.8 x 24.7 micrometres): the printer description,
// firmware timing parameters, three factory resins and the user resin that
// the writer fills in. Kept byte for byte as the printer expects it.
#include "format/pm7/internal.h"

namespace pm7 {

namespace {
// Everything between the delimiters is data, so a note placed inside would end up in the JSON.
// profileWithSettings relies on machine_extern being an object and on the first entry of
// user_resins having a property object; its name matches the one in active_resins. The print size
// follows from resolution and pixel pitch and has to change with them: 13312 pixels of about
// 16.80003 micrometres give 223.642 mm, and 5120 of about 24.70313 give 126.48 mm. Declared as an
// array, not a pointer, so that sizeof yields the text's length.
const char kProfile[] = R"json({
    "machine_extern": {
        "active_resins": [
            "user_resin"
        ],
        "alias": "Anycubic Photon Mono M7 Pro",
        "cloud_property": 0,
        "device_cn_code": "",
        "factory_resins": [
            {
                "depth_penetration_curve": {
                    "current_tempcurve_selector": 0,
                    "light_intensity": 9000,
                    "safety_coefficient": 1.6,
                    "temperature_coefficients": [
                        {
                            "temperature": 25,
                            "x_coefficient": 197.78,
                            "y_compensation": 1803.2
                        },
                        {
                            "temperature": 10,
                            "x_coefficient": 184.27,
                            "y_compensation": 1675.8
                        },
                        {
                            "temperature": 55,
                            "x_coefficient": 166.76,
                            "y_compensation": 1474.1
                        },
                        {
                            "temperature": 35,
                            "x_coefficient": 161.19,
                            "y_compensation": 1417.3
                        },
                        {
                            "temperature": 45,
                            "x_coefficient": 167.31,
                            "y_compensation": 1480.9
                        }
                    ],
                    "zthick_max": 0.2,
                    "zthick_min": 0.01
                },
                "property": {
                    "code": "10",
                    "currency": "$",
                    "density": 1.2,
                    "name": "default_resin",
                    "price": 220,
                    "subfunc_code": 0,
                    "target_temperature": 25,
                    "type": "nor_resin_type",
                    "version": "3",
                    "volume": 1000
                },
                "slice_extpara": {
                    "exposure_compensate": 0,
                    "intelli_mode": 1,
                    "max_acceleration": 2,
                    "multi_state_paras": {
                        "bott_0": {
                            "down_speed": 3,
                            "height": 5,
                            "up_speed": 2
                        },
                        "bott_1": {
                            "down_speed": 4,
                            "height": 3,
                            "up_speed": 3
                        },
                        "normal_0": {
                            "down_speed": 2,
                            "height": 3,
                            "up_speed": 2
                        },
                        "normal_1": {
                            "down_speed": 6,
                            "height": 5,
                            "up_speed": 6
                        }
                    },
                    "multi_state_used": 0,
                    "separate_support_exposure_delayed": 0,
                    "transition_layercount": 10,
                    "transition_type": 0,
                    "version": "3"
                },
                "slicepara": {
                    "anti_count": 1,
                    "blur_level": 0,
                    "bott_layers": 5,
                    "bott_time": 25,
                    "exposure_time": 1.8,
                    "gray_level": 0,
                    "off_time": 0.5,
                    "use_indivi_layerpara": 0,
                    "use_random_erode": 0,
                    "zdown_speed": 6,
                    "zthick": 0.05,
                    "zup_height": 8,
                    "zup_speed": 6
                },
                "version": "2"
            },
            {
                "property": {
                    "code": "10",
                    "currency": "$",
                    "density": 1.2,
                    "name": "default_resin_fast",
                    "price": 220,
                    "subfunc_code": 1,
                    "target_temperature": 25,
                    "type": "nor_resin_type",
                    "version": "3",
                    "volume": 1000
                },
                "slice_extpara": {
                    "exposure_compensate": 0,
                    "intelli_mode": 2,
                    "max_acceleration": 160,
                    "multi_state_paras": {
                        "bott_0": {
                            "down_speed": 3,
                            "height": 5,
                            "up_speed": 2
                        },
                        "bott_1": {
                            "down_speed": 4,
                            "height": 3,
                            "up_speed": 3
                        },
                        "normal_0": {
                            "down_speed": 6,
                            "height": 2,
                            "up_speed": 6
                        },
                        "normal_1": {
                            "down_speed": 15,
                            "height": 4,
                            "up_speed": 15
                        }
                    },
                    "multi_state_used": 0,
                    "separate_support_exposure_delayed": 0,
                    "transition_layercount": 15,
                    "transition_type": 0,
                    "version": "3"
                },
                "slicepara": {
                    "anti_count": 1,
                    "blur_level": 0,
                    "bott_layers": 3,
                    "bott_time": 25,
                    "exposure_time": 2.2,
                    "gray_level": 0,
                    "off_time": 0.5,
                    "use_indivi_layerpara": 0,
                    "use_random_erode": 0,
                    "zdown_speed": 15,
                    "zthick": 0.1,
                    "zup_height": 4,
                    "zup_speed": 15
                }
            },
            {
                "property": {
                    "code": "22",
                    "currency": "$",
                    "density": 1.2,
                    "name": "high_speed_resin",
                    "price": 220,
                    "subfunc_code": 1,
                    "target_temperature": 25,
                    "type": "fast_resin_type",
                    "version": "2",
                    "volume": 1000
                },
                "slice_extpara": {
                    "exposure_compensate": 0,
                    "intelli_mode": 2,
                    "max_acceleration": 160,
                    "multi_state_paras": {
                        "bott_0": {
                            "down_speed": 3,
                            "height": 5,
                            "up_speed": 2
                        },
                        "bott_1": {
                            "down_speed": 4,
                            "height": 3,
                            "up_speed": 3
                        },
                        "normal_0": {
                            "down_speed": 6,
                            "height": 2,
                            "up_speed": 6
                        },
                        "normal_1": {
                            "down_speed": 15,
                            "height": 4,
                            "up_speed": 15
                        }
                    },
                    "multi_state_used": 0,
                    "separate_support_exposure_delayed": 0,
                    "transition_layercount": 15,
                    "transition_type": 0,
                    "version": "2"
                },
                "slicepara": {
                    "anti_count": 1,
                    "blur_level": 0,
                    "bott_layers": 3,
                    "bott_time": 15,
                    "exposure_time": 1.4,
                    "gray_level": 0,
                    "off_time": 0.5,
                    "use_indivi_layerpara": 0,
                    "use_random_erode": 0,
                    "zdown_speed": 15,
                    "zthick": 0.1,
                    "zup_height": 4,
                    "zup_speed": 15
                }
            }
        ],
        "firmware_calc_exp_time_paras": {
            "energy_coeff": 0,
            "machine_exposure_ton": 0.4,
            "precision_coeff_value": [
                0.024,
                0.01,
                -0.2
            ],
            "precision_per_volume": 5,
            "precision_range_branch": [
                0,
                5,
                25
            ]
        },
        "firmware_calc_print_time": 1,
        "firmware_calc_print_time_paras": {
            "FUNCTION": 1,
            "HEIGHT_COMPENSATE": [
                0,
                0,
                0,
                0
            ],
            "LAYER_COMPENSATE": [
                0,
                0,
                0,
                0
            ],
            "MACHINE_AXIS_STEPS_PER_UNIT": [
                100,
                100,
                3200,
                94
            ],
            "MACHINE_BLOCK_BUFFER_SIZE": 32,
            "MACHINE_DEFAULT_ACCELERATION": 1000,
            "MACHINE_DEFAULT_MINSEGMENTTIME": 20000,
            "MACHINE_DEFAULT_XYJERK": 20,
            "MACHINE_DEFAULT_ZJERK": 0.2,
            "MACHINE_GENERATE_FRAME_TIME": 450,
            "MACHINE_MAX_ACCELERATION": [
                1000,
                1000,
                160,
                1000
            ],
            "MACHINE_MAX_FEEDRATE": [
                200,
                200,
                20,
                45
            ],
            "MACHINE_MAX_STEP_FREQUENCY": 256000,
            "MACHINE_MINIMUM_PLANNER_SPEED": 0.05,
            "MACHINE_MODE_ACCELERATION": [
                0,
                0,
                0,
                0
            ],
            "MACHINE_NOR_LAYER_DOWN_HEIGHT_DIV": 0.25,
            "MACHINE_NOR_LAYER_DOWN_SPEED_DIV": 0.5,
            "MACHINE_NOR_LAYER_UP_HEIGHT_DIV": 0.25,
            "MACHINE_NOR_LAYER_UP_SPEED_DIV": 0.5,
            "MACHINE_STEP_MUL": 1,
            "MACHINE_TIME_COMPENSATE": 0,
            "MACHINE_TIM_PRES": 30,
            "MACHINE_TIM_RCC_CLK": 60,
            "TIMES_COMPENSATE": [
                0,
                0,
                0,
                0
            ],
            "version": "2"
        },
        "picture": "Anycubic_Photon_Mono_M7Pro.png",
        "user_resins": [
            {
                "depth_penetration_curve": {
                    "current_tempcurve_selector": 0,
                    "light_intensity": 9000,
                    "safety_coefficient": 1.6,
                    "temperature_coefficients": [
                        {
                            "temperature": 25,
                            "x_coefficient": 197.78,
                            "y_compensation": 1803.2
                        },
                        {
                            "temperature": 10,
                            "x_coefficient": 184.27,
                            "y_compensation": 1675.8
                        },
                        {
                            "temperature": 55,
                            "x_coefficient": 166.76,
                            "y_compensation": 1474.1
                        },
                        {
                            "temperature": 35,
                            "x_coefficient": 161.19,
                            "y_compensation": 1417.3
                        },
                        {
                            "temperature": 45,
                            "x_coefficient": 167.31,
                            "y_compensation": 1480.9
                        }
                    ],
                    "zthick_max": 0.2,
                    "zthick_min": 0.01
                },
                "property": {
                    "code": "22",
                    "currency": "$",
                    "density": 1.2,
                    "name": "user_resin",
                    "price": 220,
                    "subfunc_code": 0,
                    "target_temperature": 25,
                    "type": "nor_resin_type",
                    "version": "3",
                    "volume": 1000
                },
                "slice_extpara": {
                    "exposure_compensate": 0,
                    "intelli_mode": 1,
                    "max_acceleration": 2,
                    "multi_state_paras": {
                        "bott_0": {
                            "down_speed": 3.0,
                            "height": 5.0,
                            "up_speed": 2.0
                        },
                        "bott_1": {
                            "down_speed": 4.0,
                            "height": 3.0,
                            "up_speed": 3.0
                        },
                        "normal_0": {
                            "down_speed": 6.0,
                            "height": 2.0,
                            "up_speed": 6.0
                        },
                        "normal_1": {
                            "down_speed": 15.0,
                            "height": 4.0,
                            "up_speed": 15.0
                        }
                    },
                    "multi_state_used": 1,
                    "separate_support_exposure_delayed": 0,
                    "transition_layercount": 15,
                    "transition_type": 0,
                    "version": "3"
                },
                "slicepara": {
                    "anti_count": 0,
                    "blur_level": 0,
                    "bott_layers": 3,
                    "bott_time": 15.0,
                    "exposure_time": 1.399999976158142,
                    "gray_level": 0,
                    "off_time": 0.5,
                    "use_indivi_layerpara": 0,
                    "use_random_erode": 0,
                    "zdown_speed": 6.0,
                    "zthick": 0.10000000149011612,
                    "zup_height": 2.0,
                    "zup_speed": 6.0
                },
                "version": "2"
            }
        ],
        "version": "2"
    },
    "machine_type": {
        "child_screen": [
            {
                "height": 5120,
                "width": 13312,
                "x": 0,
                "y": 0
            }
        ],
        "cloudprev_back_color": [
            0.0078125,
            0.28125,
            0.390625
        ],
        "cloudprev_imag_size": [
            800,
            600
        ],
        "key_image_format": "pwszImg",
        "key_suffix": "pwsz",
        "max_file_version": 518,
        "max_samples": 16,
        "name": "Anycubic Photon Mono M7",
        "prev2_back_color": [
            0.07843,
            0.10588,
            0.16078
        ],
        "prev2_image_size": [
            168,
            126
        ],
        "prev_back_color": [
            0.0078125,
            0.28125,
            0.390625
        ],
        "prev_image_size": [
            168,
            126
        ],
        "prev_model_color": [
            0.8046875,
            0.8046875,
            0.8046875
        ],
        "prev_supports_color": [
            0.07421875,
            0.92578125,
            0.9296875
        ],
        "print_xsize": 223.64199829101563,
        "print_ysize": 126.4800033569336,
        "print_zsize": 230.0,
        "property": 119,
        "raster_antialiasing": 4,
        "raster_segments_capacity": 100000,
        "res_x": 13312,
        "res_y": 5120,
        "version": "3",
        "xy_pixel": 16.800029754638672,
        "xy_pixel_y": 24.703126907348633
    },
    "version": "3"
})json";
}  // namespace

// The length comes from sizeof at compile time, less one for the terminating zero, which would
// otherwise become a stray byte after the closing brace and reach the parser. The view refers to
// static storage, so it stays valid for the whole run and callers need not free anything; Template
// copies it into a string of its own.
std::string_view builtinProfile() { return std::string_view(kProfile, sizeof kProfile - 1); }

}  // namespace pm7
